#include "comm/position.h"

#include <gtest/gtest.h>

namespace Zuq::Comm {
namespace {

using IO::ByteString;
using IO::ByteStringReader;

TEST(IntPosition3, WritesThreeLittleEndianInts) {
  IntPosition3 p(1, -2, 3);
  ByteString wire = p.ToByteString();
  EXPECT_EQ(wire, ByteString({0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x03, 0, 0, 0}));
  ByteStringReader reader(wire);
  EXPECT_EQ(IntPosition3(reader), p);
  Float3 f = p.ToFloat3();
  EXPECT_EQ(f.Y, -2.0f);
}

TEST(AreaUserPosition, SurvivesTheWireInThirtyTwoBytes) {
  AreaUserPosition p(std::int64_t{1} << 40, std::make_shared<IntPosition3>(7, 8, -9), -3, 12,
                     INT64_MIN);
  ByteString wire = p.ToByteString();
  ASSERT_EQ(wire.Length(), 32u);
  EXPECT_EQ(wire.GetBytes(0, 8), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 1, 0, 0}));
  ByteStringReader reader(wire);
  AreaUserPosition back(reader);
  EXPECT_EQ(back.UserId(), std::int64_t{1} << 40);
  EXPECT_EQ(back.Pos()->ToByteString(), IntPosition3(7, 8, -9).ToByteString());
  EXPECT_EQ(back.Pose(), -3);
  EXPECT_EQ(back.EquipVersion(), 12);
  EXPECT_EQ(back.ExParam(), INT64_MIN);
  EXPECT_EQ(reader.Length(), 0u);
}

TEST(AreaUserPosition, RoundTripsThroughJson) {
  AreaUserPosition p(42, std::make_shared<IntPosition3>(1, -2, 3), 4, 5, 6);
  auto json = p.ToJValue();
  EXPECT_EQ(json->ToJsonString(),
            R"({"userid":42,"pos":{"x":1,"y":-2,"z":3},"pose":4,"equipVersion":5,"exParam":6})");
  EXPECT_EQ(AreaUserPosition::FromJValue(*json).ToByteString(), p.ToByteString());
}

TEST(Positions, NameTheFirstBadJsonField) {
  auto number = [](std::int64_t v) { return std::make_shared<JInt>(v); };
  auto text = [](const char* v) { return std::make_shared<JString>(v); };
  auto xyz = [&](JValuePtr y, bool withZ) {
    auto o = std::make_shared<JObject>();
    o->Add("x", number(1)).Add("y", std::move(y));
    if (withZ) o->Add("z", number(3));
    return o;
  };
  auto error = [](auto&& read) -> std::string {
    try {
      read();
    } catch (const GeneralError& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(error([&] { IntPosition3::FromJValue(*xyz(number(2), false)); }),
            "parameter z not found");
  EXPECT_EQ(error([&] { IntPosition3::FromJValue(*xyz(text("2"), true)); }),
            "Invalid JSON type for y");

  JObject user;
  user.Add("userid", number(1)).Add("pos", number(2));
  EXPECT_EQ(error([&] { AreaUserPosition::FromJValue(user); }), "Invalid JSON type for pos");
  JObject badPos;
  badPos.Add("userid", number(1)).Add("pos", xyz(text("2"), true));
  EXPECT_EQ(error([&] { AreaUserPosition::FromJValue(badPos); }), "Invalid JSON type for y");
  JObject noPose;
  noPose.Add("userid", number(1)).Add("pos", xyz(number(2), true)).Add("equipVersion", number(1));
  EXPECT_EQ(error([&] { AreaUserPosition::FromJValue(noPose); }), "parameter pose not found");
}

TEST(Float3, MeasuresItsLength) {
  Float3 f{3, 4, 0};
  EXPECT_EQ(f.Length2(), 25.0f);
  EXPECT_EQ(f.Length(), 5.0f);
}

}  // namespace
}  // namespace Zuq::Comm
