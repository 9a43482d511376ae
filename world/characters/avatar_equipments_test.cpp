/*
 * Checks the equipment record's conversions: JSON text out and in, random draws, the server record
 * and the node lookups. Most cases give the fields distinct values, so that two swapped fields
 * show up as a mismatch. The random cases run against a scripted generator that also records the
 * bounds requested.
 */
#include "world/characters/avatar_equipments.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace Scenes::Character::Common {
namespace {

using Node = AvatarEquipments::Node;

TEST(AvatarEquipmentsTest, DefaultJsonIsTheActionLogText) {
  EXPECT_EQ(AvatarEquipments().ToJson(),
            "{\"race\": \"RXM\", \"faceIndex\": 0, \"upperAttireIndex\": 0, "
            "\"lowerAttireIndex\": 0, \"baseColorIndex\": 0, \"upperAttireColorIndex\": 0, "
            "\"lowerAttireColorIndex\": 0, \"accessory1Index\": 0, \"accessory2Index\": 0, "
            "\"logoIndex\": 0, \"physique\": 128}");
}

// The constructor takes the accessories before the colours and the text has them after, so the
// values 4 and 5 appear behind 6, 7 and 8.
TEST(AvatarEquipmentsTest, JsonWritesColoursBeforeAccessoriesAndUnnamedRacesAsNumbers) {
  AvatarEquipments e(Race::XAN, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  EXPECT_EQ(e.ToJson(),
            "{\"race\": \"XAN\", \"faceIndex\": 1, \"upperAttireIndex\": 2, "
            "\"lowerAttireIndex\": 3, \"baseColorIndex\": 6, \"upperAttireColorIndex\": 7, "
            "\"lowerAttireColorIndex\": 8, \"accessory1Index\": 4, \"accessory2Index\": 5, "
            "\"logoIndex\": 9, \"physique\": 10}");
  e.race = static_cast<Race>(100);
  // The first 16 characters cover just the race entry, up to the space after its comma.
  EXPECT_EQ(e.ToJson().substr(0, 16), "{\"race\": \"100\", ");
}

// A generator that answers a script and records the bounds it was asked for.
struct ScriptedDraw {
  std::vector<int> answers;
  std::vector<int> bounds;
  std::size_t next = 0;
  int operator()(int n) {
    bounds.push_back(n);
    // at() throws once the script is used up, so a draw too many fails the test instead of reading
    // past the end.
    return answers.at(next++);
  }
};

TEST(AvatarEquipmentsTest, RandomDrawsInOrderAndOnlyForColouredAttire) {
  // Race 3, face 4, upper 1, lower 2; 9 and 10 both fold to no accessory; base colour 5. Upper 1
  // then takes 3 as its colour, and lower 2 draws none.
  ScriptedDraw draw{{3, 4, 1, 2, 9, 10, 5, 3}, {}, 0};
  // The lambda refers to the local object. Passing the object itself would store a copy in the
  // std::function, and the recorded bounds would be lost with it.
  AvatarEquipments e([&](int n) { return draw(n); });
  EXPECT_EQ(draw.bounds, (std::vector<int>{8, 5, 4, 3, 16, 14, 6, 4}));
  EXPECT_EQ(e, AvatarEquipments(Race::KOY, 4, 1, 2, 0, 0, 5, 3, 0, 0, 128));

  // Upper 2 and lower 1: no upper colour draw, and the lower colour takes the next number.
  ScriptedDraw other{{0, 0, 2, 1, 3, 2, 1, 2}, {}, 0};
  AvatarEquipments f([&](int n) { return other(n); });
  // Both colour draws have the bound 4, so this list equals the first one. Only the two colour
  // fields below tell which of them was drawn.
  EXPECT_EQ(other.bounds, (std::vector<int>{8, 5, 4, 3, 16, 14, 6, 4}));
  EXPECT_EQ(f.upperAttireColorIndex, 0);
  EXPECT_EQ(f.lowerAttireColorIndex, 2);
  EXPECT_EQ(f.accessory1Index, 3);
  EXPECT_EQ(f.accessory2Index, 2);
}

TEST(AvatarEquipmentsTest, RecordMappingKeepsTheTargetsNameAndBonusAttire) {
  Zuqg::Protocol::Api::BasicInformation2 mine;
  mine.DisplayName.Str("me");
  mine.OnlineStatus = 2;
  AvatarEquipments e(Race::TQF, 4, 0x8001, 2, 3, 4, 5, 1, 2, 7, 200);
  auto written = e.ApplyTo(mine);
  // 0x8001 is 32769, and less 65536 that is -32767.
  EXPECT_EQ(written.UpperAttireIndex, -32767);
  EXPECT_EQ(written.DisplayName.Str(), "me");
  EXPECT_EQ(written.OnlineStatus, 2);
  EXPECT_EQ(written.Race, 7);
  // Reading the written record back must restore each equipment field, including the index that
  // was negative in between.
  EXPECT_EQ(AvatarEquipments(written), e);
  EXPECT_EQ(AvatarEquipments(written).upperAttireIndex, 0x8001);
}

TEST(AvatarEquipmentsTest, EqualityIsFieldWiseAndFalseForNone) {
  AvatarEquipments a;
  AvatarEquipments b;
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_FALSE(a.Equals(nullptr));
  // One step from the default of 128 in a single field is enough to make the records differ.
  b.physique = 127;
  EXPECT_FALSE(a.Equals(&b));
}

TEST(AvatarEquipmentsTest, NodeLookups) {
  // Values 1 to 10 follow the constructor's order, so a looked-up number names its field: 2 is the
  // upper attire, 6 the base colour, 8 the lower attire colour.
  AvatarEquipments e(Race::RXF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  struct Row {
    Node node;
    int index, base, attire;
  };
  for (Row r : {Row{Node::FaceBase, 1, 6, 0}, Row{Node::FaceEye, 1, 6, 0}, Row{Node::Hair, 1, 6, 0},
                Row{Node::Bust, 2, 6, 7}, Row{Node::Wrist, 2, 6, 7}, Row{Node::Pants, 3, 6, 8},
                Row{Node::Boots, 3, 6, 8}, Row{Node::Accessory1, 4, 0, 0},
                Row{Node::Accessory2, 5, 0, 0}}) {
    EXPECT_EQ(e.GetNode(r.node), r.index) << static_cast<int>(r.node);
    EXPECT_EQ(e.GetBaseColor(r.node), r.base) << static_cast<int>(r.node);
    EXPECT_EQ(e.GetAttireColor(r.node), r.attire) << static_cast<int>(r.node);
  }
  // The nearest values on either side of the valid range, 12 and -1. Node has int as its fixed
  // underlying type, so the cast of -1 is well defined.
  for (Node bad : {Node::Count, static_cast<Node>(-1)}) {
    // Caught by hand because EXPECT_THROW checks the type only, and the message is part of the
    // contract.
    try {
      e.GetNode(bad);
      ADD_FAILURE() << "no throw";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "equipmentNode");
    }
    EXPECT_THROW(e.GetBaseColor(bad), std::out_of_range);
    EXPECT_THROW(e.GetAttireColor(bad), std::out_of_range);
  }
}

TEST(AvatarEquipmentsTest, SettingsReaderTakesTheRaceAsNumberOrName) {
  auto byName = nlohmann::json::parse(R"({"race": "KOY", "faceIndex": 2, "physique": 90})")
                    .get<AvatarEquipments>();
  // Keys left out of the text keep their defaults, here 0.
  EXPECT_EQ(byName, AvatarEquipments(Race::KOY, 2, 0, 0, 0, 0, 0, 0, 0, 0, 90));
  auto byNumber =
      nlohmann::json::parse(R"({"race": 255, "upperAttireIndex": 32769})").get<AvatarEquipments>();
  EXPECT_EQ(byNumber.race, Race::XAN);
  EXPECT_EQ(byNumber.upperAttireIndex, 32769);
  // A floating-point number is accepted when it is whole; 2.5 is among the refused inputs below.
  EXPECT_EQ(nlohmann::json::parse(R"({"faceIndex": 3.0})").get<AvatarEquipments>().faceIndex, 3);
  AvatarEquipments unnamed;
  unnamed.race = static_cast<Race>(100);
  EXPECT_EQ(nlohmann::json::parse(unnamed.ToJson()).get<AvatarEquipments>(), unnamed);

  // Covers unknown names, values just outside a field's range (256, 65536, -1), trailing
  // characters, fractions, huge numbers and a non-object. The quoted "1" fails for the logo
  // because only the race may be a number in quotes.
  for (const char* bad :
       {R"({"race": "ABC"})", R"({"race": 256})", R"({"race": "256"})", R"({"race": "1x"})",
        R"({"faceIndex": -1})", R"({"accessory1Index": 65536})", R"({"logoIndex": "1"})", "[]",
        R"({"upperAttireIndex": 1.2e59})", R"({"faceIndex": 2.5})",
        R"({"physique": 18446744073709551615})"}) {
    // Any exception passes, since the reader reports some errors with the JSON library's types and
    // others with std::invalid_argument.
    EXPECT_ANY_THROW(nlohmann::json::parse(bad).get<AvatarEquipments>()) << bad;
  }
}

}  // namespace
}  // namespace Scenes::Character::Common
