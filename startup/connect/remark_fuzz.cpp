// Builds remarks from arbitrary bytes, as signage ids and links from downloaded settings are:
// every remark must be one JSON object whose values are the cut texts (invalid UTF-8 as U+FFFD),
// and no cut may keep more units than its limit or split a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "comm/text.h"
#include "startup/connect/action_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ConnectionRecords;
  namespace Text = Zuq::Comm::ExtensionMethods;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::string_view id = all.substr(0, all.size() / 3);
  const std::string_view url = all.substr(id.size());

  const std::string first = FirstUnits(id, kSignageIdLimit);
  const std::string last = LastUnits(url, kSignageUrlLimit);
  if (Text::Utf16Length(first) > kSignageIdLimit || Text::Utf16Length(last) > kSignageUrlLimit) {
    std::abort();
  }
  if (Text::SanitizeUtf8(first) != first || Text::SanitizeUtf8(last) != last) std::abort();

  const auto parsed = nlohmann::json::parse(TapSignageRemark(id, url), nullptr, false);
  if (!parsed.is_object() || parsed.size() != 2 || parsed["id"] != first || parsed["url"] != last) {
    std::abort();
  }
  const auto server = nlohmann::json::parse(ChangeServerRemark(url), nullptr, false);
  if (!server.is_object() || server["region"] != Text::SanitizeUtf8(url)) std::abort();
  return 0;
}
