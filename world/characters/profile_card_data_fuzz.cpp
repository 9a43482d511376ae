// Feeds arbitrary settings text to the profile card reader: it either throws a JSON or argument
// error, or gives a record with a pose in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "world/characters/profile_card_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Scenes::Character::Common::ProfileCardData;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return 0;
  ProfileCardData record;
  try {
    record = json.get<ProfileCardData>();
  } catch (const nlohmann::json::exception&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
  if (static_cast<int>(record.pose) > 16) std::abort();
  return 0;
}
