/*
 * Builds remark texts by hand, so that their blanks and member order are fixed, and leaves only
 * the string escaping to the JSON library. Text is cut by decoding it to code points, counting the
 * UTF-16 units of each, and encoding the kept range again as UTF-8.
 */
#include "startup/connect/action_record.h"

#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "comm/text.h"

namespace ConnectionRecords {

namespace Text = Zuq::Comm::ExtensionMethods;

namespace {

// The code points of `text` (invalid UTF-8 as U+FFFD).
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) points.push_back(Text::NextCodePoint(text, i));
  return points;
}

// UTF-16 writes a code point above 0xFFFF as a surrogate pair.
std::size_t UnitsOf(char32_t cp) {
  return cp > 0xFFFF ? 2 : 1;
}

std::string ToUtf8(const std::vector<char32_t>& points, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) Text::AppendUtf8(out, points[i]);
  return out;
}

}  // namespace

ActionId EnterAreaActionId(std::int32_t areaId) {
  if (areaId < 0 || areaId > 99) {
    throw std::out_of_range("an area record is made for area ids 0 to 99 only");
  }
  return static_cast<ActionId>(static_cast<std::int32_t>(ActionId::EnterAreaBase) + areaId);
}

std::string JsonString(std::string_view text) {
  // Cleaned first, because dump() throws on invalid UTF-8 by default.
  return nlohmann::json(Text::SanitizeUtf8(text)).dump();
}

std::string FirstUnits(std::string_view text, std::size_t limit) {
  const auto points = CodePoints(text);
  std::size_t units = 0;
  std::size_t end = 0;
  // Stops at the first character that does not fit and does not look for a smaller one behind it.
  // With 31 letters, then U+1F600 and a limit of 32, 31 + 2 is too many and the letters alone
  // remain.
  while (end < points.size() && units + UnitsOf(points[end]) <= limit)
    units += UnitsOf(points[end++]);
  return ToUtf8(points, 0, end);
}

std::string LastUnits(std::string_view text, std::size_t limit) {
  const auto points = CodePoints(text);
  std::size_t units = 0;
  std::size_t begin = points.size();
  // Walks back from the end, so begin stays the index of the first kept character.
  while (begin > 0 && units + UnitsOf(points[begin - 1]) <= limit)
    units += UnitsOf(points[--begin]);
  return ToUtf8(points, begin, points.size());
}

std::string LoginRemark() {
  return {};
}

std::string TapSignageRemark(std::string_view signageId, std::string_view url) {
  return "{\"id\": " + JsonString(FirstUnits(signageId, kSignageIdLimit)) +
         ", \"url\": " + JsonString(LastUnits(url, kSignageUrlLimit)) + "}";
}

std::string LanguageOfRegion(std::string_view region) {
  return region == "JP" ? "ja" : "en";
}

std::string ChangeServerRemark(std::string_view region) {
  return "{\"lang\": " + JsonString(LanguageOfRegion(region)) +
         ", \"region\": " + JsonString(region) + "}";
}

std::string ChangeWorldRemark(std::int32_t areaId) {
  return "{\"areaId\": " + std::to_string(areaId) + "}";
}

std::string EnterAreaRemark(std::int32_t subAreaId) {
  return "{\"subAreaId\": " + std::to_string(subAreaId) + "}";
}

}  // namespace ConnectionRecords
