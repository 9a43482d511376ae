/*
 * Converts an avatar's appearance between the server's record, the in-memory fields, a random draw
 * and JSON text. The record constructor and ApplyTo are inverses for the equipment fields, as are
 * ToJson and from_json, so a change to one side of a pair needs the same change to the other. The
 * node lookups reduce the twelve body parts to the few stored indexes and share one range check.
 * Race values are cast without checking for a name, so unnamed ones survive these conversions.
 */
#include "world/characters/avatar_equipments.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "world/characters/json_field.h"

namespace Scenes::Character::Common {

namespace {

// The record holds the attire and accessory indexes as signed 16-bit values, while this class
// holds them unsigned. The two casts keep the bit pattern, so an index with its top bit set
// survives the round trip: 0x8001 is written as -32767 and read back as 0x8001.
constexpr std::uint16_t U16(std::int16_t v) {
  return static_cast<std::uint16_t>(v);
}
constexpr std::int16_t I16(std::uint16_t v) {
  return static_cast<std::int16_t>(v);
}

// The comparison is made on int so that a negative value cast to Node is caught as well. Count is
// itself rejected: valid nodes are 0 to 11.
void CheckNode(AvatarEquipments::Node node) {
  int n = static_cast<int>(node);
  if (n < 0 || n >= static_cast<int>(AvatarEquipments::Node::Count)) {
    throw std::out_of_range("equipmentNode");
  }
}

}  // namespace

// Only the equipment is taken over. The display name and online status have no field here, which
// is why ApplyTo needs a record to take them from.
AvatarEquipments::AvatarEquipments(const BasicInformation2& record)
    : race(static_cast<Race>(record.Race)),
      faceIndex(record.FaceIndex),
      upperAttireIndex(U16(record.UpperAttireIndex)),
      lowerAttireIndex(U16(record.LowerAttireIndex)),
      accessory1Index(U16(record.Accessory1Index)),
      accessory2Index(U16(record.Accessory2Index)),
      baseColorIndex(record.BaseColorIndex),
      upperAttireColorIndex(record.UpperAttireColorIndex),
      lowerAttireColorIndex(record.LowerAttireColorIndex),
      logoIndex(record.LogoIndex),
      physique(record.Physique) {}

AvatarEquipments::AvatarEquipments(Race race, std::uint8_t faceIndex,
                                   std::uint16_t upperAttireIndex, std::uint16_t lowerAttireIndex,
                                   std::uint16_t accessory1Index, std::uint16_t accessory2Index,
                                   std::uint8_t baseColorIndex, std::uint8_t upperAttireColorIndex,
                                   std::uint8_t lowerAttireColorIndex, std::uint8_t logoIndex,
                                   std::uint8_t physique)
    : race(race),
      faceIndex(faceIndex),
      upperAttireIndex(upperAttireIndex),
      lowerAttireIndex(lowerAttireIndex),
      accessory1Index(accessory1Index),
      accessory2Index(accessory2Index),
      baseColorIndex(baseColorIndex),
      upperAttireColorIndex(upperAttireColorIndex),
      lowerAttireColorIndex(lowerAttireColorIndex),
      logoIndex(logoIndex),
      physique(physique) {}

// The order of the calls matters as much as their bounds: a scripted or seeded generator gives the
// same avatar only while both stay the same.
AvatarEquipments::AvatarEquipments(const Draw& draw) {
  race = static_cast<Race>(draw(UserRaceCount));
  faceIndex = static_cast<std::uint8_t>(draw(UserFaceCount));
  upperAttireIndex = static_cast<std::uint16_t>(draw(UserUpperAttireCount));
  lowerAttireIndex = static_cast<std::uint16_t>(draw(UserLowerAttireCount));
  int accessory1 = draw(16);
  // Draws 8 to 15 fold to 0, which is also a direct result, so no accessory comes up in 9 of 16
  // cases and each of 1 to 7 in one of 16.
  accessory1Index = static_cast<std::uint16_t>(accessory1 >= 8 ? 0 : accessory1);
  int accessory2 = draw(14);
  // The same folding with 14 values: 0 and 7 to 13 give none, 8 cases of 14, and 1 to 6 have one
  // case each.
  accessory2Index = static_cast<std::uint16_t>(accessory2 >= 7 ? 0 : accessory2);
  baseColorIndex = static_cast<std::uint8_t>(draw(BaseColorCount));
  // Other upper attires skip the draw altogether, so the colour stays at its initial 0 and the
  // next draw receives the number this one would have used.
  if (upperAttireIndex == 1 || upperAttireIndex == 3) {
    upperAttireColorIndex = static_cast<std::uint8_t>(draw(UserUpperAttireColorCountMax));
  }
  if (lowerAttireIndex == 1) {
    lowerAttireColorIndex = static_cast<std::uint8_t>(draw(UserLowerAttireColorCountMax));
  }
  logoIndex = 0;
  physique = PhysiqueDefault;
}

bool AvatarEquipments::Equals(const AvatarEquipments* other) const {
  // The null test must come first, since the comparison dereferences the pointer.
  return other && *this == *other;
}

AvatarEquipments::BasicInformation2 AvatarEquipments::ApplyTo(
    const BasicInformation2& record) const {
  // Built from an empty record instead of a copy of the argument, so any field not assigned below
  // has its default value, not the one in `record`.
  BasicInformation2 out;
  out.DisplayName = record.DisplayName;
  out.OnlineStatus = record.OnlineStatus;
  out.Race = static_cast<std::uint8_t>(race);
  out.FaceIndex = faceIndex;
  out.UpperAttireIndex = I16(upperAttireIndex);
  out.LowerAttireIndex = I16(lowerAttireIndex);
  out.Accessory1Index = I16(accessory1Index);
  out.Accessory2Index = I16(accessory2Index);
  out.BaseColorIndex = baseColorIndex;
  out.UpperAttireColorIndex = upperAttireColorIndex;
  out.LowerAttireColorIndex = lowerAttireColorIndex;
  out.LogoIndex = logoIndex;
  out.Physique = physique;
  return out;
}

std::uint16_t AvatarEquipments::GetNode(Node node) const {
  // The check has to precede the switch, whose default branch would otherwise answer an invalid
  // node with the face index.
  CheckNode(node);
  switch (node) {
    case Node::Bust:
    case Node::Wrist:
      return upperAttireIndex;
    case Node::Pants:
    case Node::Boots:
      return lowerAttireIndex;
    case Node::Accessory1:
      return accessory1Index;
    case Node::Accessory2:
      return accessory2Index;
    // The five face parts and the hair come as one set, chosen by the face index.
    default:
      return faceIndex;
  }
}

std::uint8_t AvatarEquipments::GetBaseColor(Node node) const {
  CheckNode(node);
  // Accessories are not tinted by the base colour and report 0, which is also a valid colour
  // index.
  return node == Node::Accessory1 || node == Node::Accessory2 ? 0 : baseColorIndex;
}

std::uint8_t AvatarEquipments::GetAttireColor(Node node) const {
  CheckNode(node);
  switch (node) {
    case Node::Bust:
    case Node::Wrist:
      return upperAttireColorIndex;
    case Node::Pants:
    case Node::Boots:
      return lowerAttireColorIndex;
    default:
      return 0;
  }
}

// Keys are written with the three colours ahead of the accessories, unlike the member order. The
// text is compared literally in the tests, so spacing and order are part of the format.
std::string AvatarEquipments::ToJson() const {
  auto name = NameOf(race);
  // A race without a name still yields a string: value 100 becomes "100", which from_json accepts
  // again.
  std::string raceText = name ? std::string(*name) : std::to_string(static_cast<unsigned>(race));
  auto n = [](unsigned v) { return std::to_string(v); };
  return "{\"race\": \"" + raceText + "\", \"faceIndex\": " + n(faceIndex) +
         ", \"upperAttireIndex\": " + n(upperAttireIndex) +
         ", \"lowerAttireIndex\": " + n(lowerAttireIndex) +
         ", \"baseColorIndex\": " + n(baseColorIndex) +
         ", \"upperAttireColorIndex\": " + n(upperAttireColorIndex) +
         ", \"lowerAttireColorIndex\": " + n(lowerAttireColorIndex) +
         ", \"accessory1Index\": " + n(accessory1Index) +
         ", \"accessory2Index\": " + n(accessory2Index) + ", \"logoIndex\": " + n(logoIndex) +
         ", \"physique\": " + n(physique) + "}";
}

// Fields are stored one by one as they are read, so when a later one throws, the earlier ones have
// already changed in `equipments`.
void from_json(const nlohmann::json& json, AvatarEquipments& equipments) {
  if (!json.is_object()) throw std::invalid_argument("equipments must be a JSON object");
  if (auto it = json.find("race"); it != json.end()) {
    if (it->is_string()) {
      const auto text = it->get<std::string>();
      auto race = RaceFromName(text);
      // A value without a name, as the action-log text writes it.
      unsigned value = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // A name wins over a number. The number must use up the whole text and fit a byte: "100"
      // gives race 100, "1x" stops before the x and is refused, and "256" parses but is too large.
      if (!race && error == std::errc{} && end == text.data() + text.size() && value <= 255) {
        race = static_cast<Race>(value);
      }
      if (!race) throw std::invalid_argument("unknown race: " + text);
      equipments.race = *race;
    } else {
      // Read through a byte so that the field reader applies the range 0 to 255 before the cast;
      // 256 throws instead of wrapping to 0.
      std::uint8_t value = 0;
      detail::ReadField(json, "equipment value", "race", value);
      equipments.race = static_cast<Race>(value);
    }
  }
  detail::ReadField(json, "equipment value", "faceIndex", equipments.faceIndex);
  detail::ReadField(json, "equipment value", "upperAttireIndex", equipments.upperAttireIndex);
  detail::ReadField(json, "equipment value", "lowerAttireIndex", equipments.lowerAttireIndex);
  detail::ReadField(json, "equipment value", "accessory1Index", equipments.accessory1Index);
  detail::ReadField(json, "equipment value", "accessory2Index", equipments.accessory2Index);
  detail::ReadField(json, "equipment value", "baseColorIndex", equipments.baseColorIndex);
  detail::ReadField(json, "equipment value", "upperAttireColorIndex",
                    equipments.upperAttireColorIndex);
  detail::ReadField(json, "equipment value", "lowerAttireColorIndex",
                    equipments.lowerAttireColorIndex);
  detail::ReadField(json, "equipment value", "logoIndex", equipments.logoIndex);
  detail::ReadField(json, "equipment value", "physique", equipments.physique);
}

}  // namespace Scenes::Character::Common
