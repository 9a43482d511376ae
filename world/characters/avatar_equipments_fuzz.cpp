// Feeds arbitrary settings text to the equipment reader: it either throws a JSON or argument
// error, or gives a record whose action-log text is valid JSON that reads back to the same
// record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "world/characters/avatar_equipments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Scenes::Character::Common::AvatarEquipments;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return 0;
  AvatarEquipments record;
  try {
    record = json.get<AvatarEquipments>();
  } catch (const nlohmann::json::exception&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const auto written = nlohmann::json::parse(record.ToJson(), nullptr, false);
  if (written.is_discarded()) std::abort();
  if (written.get<AvatarEquipments>() != record) std::abort();
  return 0;
}
