#pragma once

// The in-program form of an avatar's appearance: a race and ten small indexes selecting face,
// attire, accessories, colours, logo and body width. Made from the server's appearance record
// and written back into one, compared field by field, drawn at random for crowds, and written as
// the JSON text of the change-avatar action record.

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "protocol/api/records.h"
#include "startup/auth/race.h"

namespace Scenes::Character::Common {

// True for the races assembled from parts.
constexpr bool IsCustomizable(Race race) {
  return static_cast<std::uint8_t>(race) < 8;
}

class AvatarEquipments {
 public:
  using BasicInformation2 = Zuqg::Protocol::Api::BasicInformation2;
  // A uniform integer in 0 to n - 1.
  using Draw = std::function<int(int n)>;

  // The twelve parts of a customisable avatar, in build order.
  enum class Node : int {
    FaceBase = 0,
    FaceForehead = 1,
    FaceEye = 2,
    FaceNose = 3,
    FaceEar = 4,
    Hair = 5,
    Bust = 6,
    Wrist = 7,
    Pants = 8,
    Boots = 9,
    Accessory1 = 10,
    Accessory2 = 11,
    Count = 12,
  };

  // The ranges the avatar edit window offers.
  static constexpr int UserRaceCount = 8;
  static constexpr int UserFaceCount = 5;
  static constexpr int UserUpperAttireCount = 4;
  static constexpr int UserLowerAttireCount = 3;
  static constexpr int UserAccessory1Count = 8;
  static constexpr int UserAccessory2Count = 7;
  static constexpr int BaseColorCount = 6;
  static constexpr int UserUpperAttireColorCountMax = 4;
  static constexpr int UserLowerAttireColorCountMax = 4;
  static constexpr std::uint8_t PhysiqueDefault = 128;

  Race race = Race::RXM;
  std::uint8_t faceIndex = 0;
  std::uint16_t upperAttireIndex = 0;
  std::uint16_t lowerAttireIndex = 0;
  std::uint16_t accessory1Index = 0;
  std::uint16_t accessory2Index = 0;
  std::uint8_t baseColorIndex = 0;
  std::uint8_t upperAttireColorIndex = 0;
  std::uint8_t lowerAttireColorIndex = 0;
  std::uint8_t logoIndex = 0;
  std::uint8_t physique = PhysiqueDefault;

  // Race RXM, every index 0, physique 128.
  AvatarEquipments() = default;
  explicit AvatarEquipments(const BasicInformation2& record);
  AvatarEquipments(Race race, std::uint8_t faceIndex, std::uint16_t upperAttireIndex,
                   std::uint16_t lowerAttireIndex, std::uint16_t accessory1Index,
                   std::uint16_t accessory2Index, std::uint8_t baseColorIndex,
                   std::uint8_t upperAttireColorIndex, std::uint8_t lowerAttireColorIndex,
                   std::uint8_t logoIndex, std::uint8_t physique);
  // Draws, in this order, race (8), face (5), upper (4), lower (3), accessory 1 (16, 8 and more
  // none), accessory 2 (14, 7 and more none), base colour (6), then an upper colour (4) only for
  // upper 1 or 3 and a lower colour (4) only for lower 1; logo 0, physique 128.
  explicit AvatarEquipments(const Draw& draw);

  // Field by field; false for none.
  bool Equals(const AvatarEquipments* other) const;
  bool operator==(const AvatarEquipments&) const = default;

  // A new record with this record's equipment and the display name and online status of
  // `record`.
  BasicInformation2 ApplyTo(const BasicInformation2& record) const;

  // The index selecting the node's model, its base colour and its attire colour. Each throws
  // std::out_of_range naming "equipmentNode" for a node outside 0 to 11.
  std::uint16_t GetNode(Node node) const;
  std::uint8_t GetBaseColor(Node node) const;
  std::uint8_t GetAttireColor(Node node) const;

  // The action log's text: one object, keys in a fixed order, the race by name (a value without
  // a name as its number inside the quotes).
  std::string ToJson() const;
};

// The mapper of area settings: the eleven field names; the race as a number, a name, or a
// number in quotes (the action-log form of a value without a name). Throws
// nlohmann::json exceptions for a wrong type and std::invalid_argument for an unknown race name
// or a value outside its field's range. Missing keys keep the defaults.
void from_json(const nlohmann::json& json, AvatarEquipments& equipments);

}  // namespace Scenes::Character::Common
