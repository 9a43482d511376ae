/*
 * Fills a profile card record from JSON settings. Single fields go through the shared field reader
 * and lists through ReadList, which hands that reader one element at a time. Errors surface as
 * exceptions, and fields read before the failing one stay written in the record passed in.
 */
#include "world/characters/profile_card_data.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "world/characters/json_field.h"

namespace Scenes::Character::Common {

namespace {

constexpr const char* kWhat = "profile card value";
constexpr int kPoseCount = 17;

void ReadList(const nlohmann::json& json, const char* key, std::array<std::int32_t, 3>& list) {
  auto it = json.find(key);
  if (it == json.end()) return;
  if (!it->is_array() || it->size() != list.size()) {
    throw std::invalid_argument(std::string(kWhat) + " is not a list of three numbers: " + key);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Wraps the element as a one-key object, such as {"badge": 7}, so that ReadField can find it
    // by key and check it like a single field.
    nlohmann::json one = {{key, (*it)[i]}};
    detail::ReadField(one, kWhat, key, list[i]);
  }
}

}  // namespace

void from_json(const nlohmann::json& json, ProfileCardData& data) {
  if (!json.is_object()) throw std::invalid_argument("profile card data must be a JSON object");
  detail::ReadField(json, kWhat, "aliasName1", data.aliasName1);
  detail::ReadField(json, kWhat, "aliasName2", data.aliasName2);
  // Seeded with the present pose so that a missing key keeps it. The range check runs before the
  // cast back: 16 passes, 17 is refused.
  std::uint8_t pose = static_cast<std::uint8_t>(data.pose);
  detail::ReadField(json, kWhat, "pose", pose);
  if (pose >= kPoseCount) throw std::invalid_argument(std::string(kWhat) + " out of range: pose");
  data.pose = static_cast<ProfileCardPose>(pose);
  detail::ReadField(json, kWhat, "leftBackground", data.leftBackground);
  detail::ReadField(json, kWhat, "rightBackground", data.rightBackground);
  ReadList(json, "stance", data.stance);
  ReadList(json, "favoriteCharacter", data.favoriteCharacter);
  ReadList(json, "favoriteTitle", data.favoriteTitle);
  ReadList(json, "favoriteStory", data.favoriteStory);
  ReadList(json, "badge", data.badge);
  detail::ReadField(json, kWhat, "badgesBitMask", data.badgesBitMask);
}

}  // namespace Scenes::Character::Common
