#pragma once

// Action records: the ids the client reports to the server's usage log and the remark texts
// that go with them. A remark is a small JSON object with one blank after each colon and each
// comma; text values are JSON strings escaped as JSON requires, so a quote or a backslash in a
// signage id or link can never change the object's shape.

#include <cstdint>
#include <string>
#include <string_view>

namespace ConnectionRecords {

// Values 0 to 21 are the protocol's action ids; 100 to 199 are the client's own, one per area
// (EnterAreaBase + the area id).
enum class ActionId : std::int32_t {
  Login = 0,
  EnterEntrance = 1,
  EnterVillage = 2,
  EnterArenaA = 3,
  EnterArenaB = 4,
  TapSignage = 10,
  ChangeAvatar = 11,
  ChangeEquipment = 12,
  ChangeServer = 20,
  ChangeWorld = 21,
  EnterAreaBase = 100,
  EnterMainEntrance = 101,
  EnterMainStreet = 102,
  EnterArenaAMain = 103,
  EnterArenaBMain = 104,
  EnterSubStreet = 105,
  EnterCommunicationArea = 106,
  EnterQuiz4V = 107,
  EnterFashionContest = 108,
  EnterQuiz4B = 109,
  EnterArenaATicket = 110,
  EnterArenaBTicket = 111,
  EnterAreaMax = 199,
};

// The longest remark the protocol carries, in UTF-16 code units.
inline constexpr std::size_t kRemarkLimit = 300;
// How much of a signage id and link a TapSignage remark keeps, in UTF-16 code units.
inline constexpr std::size_t kSignageIdLimit = 32;
inline constexpr std::size_t kSignageUrlLimit = 256;

// The id of entering area `areaId` (0 to 99); std::out_of_range for any other id.
ActionId EnterAreaActionId(std::int32_t areaId);

// `text` as a JSON string (quotes included); invalid UTF-8 is written as U+FFFD.
std::string JsonString(std::string_view text);

// The first / last `limit` UTF-16 code units of `text`, never splitting a character: a
// character outside the basic plane that does not fit whole is left out.
std::string FirstUnits(std::string_view text, std::size_t limit);
std::string LastUnits(std::string_view text, std::size_t limit);

// Login: the empty text.
std::string LoginRemark();
// {"id": I, "url": U}: the id cut to its first 32 units, the link to its last 256, each cut
// before it is escaped.
std::string TapSignageRemark(std::string_view signageId, std::string_view url);
// {"lang": L, "region": R}: L is "ja" for the region "JP", "en" for any other.
std::string ChangeServerRemark(std::string_view region);
// {"areaId": A}.
std::string ChangeWorldRemark(std::int32_t areaId);
// {"subAreaId": S}.
std::string EnterAreaRemark(std::int32_t subAreaId);

// The language the servers use for a region: "ja" for "JP", "en" for any other.
std::string LanguageOfRegion(std::string_view region);

}  // namespace ConnectionRecords
