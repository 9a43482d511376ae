/*
 * Parses the account JSON into a UserInformation, all or nothing, and derives from it what callers
 * ask for: race, region, online status, appearance records. UserInformation::FromJson picks the
 * members out with Member and hands the structured ones to the FromJson of their type. The small
 * readers check each form and, through Fail, throw an error that names the member but not its
 * content. The result is built in a local object, so a throw leaves no half-filled record behind.
 * Separately, LocalAccountAllowed judges a login host by its text alone, without resolving names.
 */
#include "startup/auth/user_information.h"

#include <algorithm>
#include <charconv>

#include "foundation/settings/language_specific.h"

namespace {

using json = nlohmann::json;

// [[noreturn]] lets AsText and ParseBool end in a call to this without returning a value. The text
// passed in must never include the value that was read, since some members are credentials.
[[noreturn]] void Fail(std::string_view what) {
  throw UserInformationFormatError(std::string(what));
}

const json& Member(const json& object, const char* key) {
  if (!object.is_object()) Fail(std::string("not an object where \"") + key + "\" belongs");
  auto it = object.find(key);
  if (it == object.end()) Fail(std::string("\"") + key + "\" is missing");
  // A reference into the caller's document, valid only while that document lives. A member that is
  // present but null is returned too; Avatar::FromJson relies on that for "sex".
  return *it;
}

// A JSON text or number as text (and a boolean where asked).
std::string AsText(const json& value, const char* key, bool booleanToo = false) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
  // A float keeps its point: 1.0 becomes "1.0", which is not the "1" that ConsentDetails looks
  // for.
  if (value.is_number_float()) return value.dump();
  if (booleanToo && value.is_boolean()) return value.get<bool>() ? "true" : "false";
  Fail(std::string("\"") + key + "\" is not text");
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::int32_t ParseInt32(std::string_view text, const char* key) {
  text = Trim(text);
  // std::from_chars takes a minus sign but no plus, so a leading plus is dropped first.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12a" stops at the a and fails, and "4294967296" is out of
  // range and fails instead of wrapping.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    Fail(std::string("\"") + key + "\" is not a 32-bit integer");
  }
  return value;
}

bool ParseBool(std::string_view text, const char* key) {
  std::string lower(Trim(text));
  // std::tolower is undefined for negative values other than EOF, which a plain char of a
  // non-ASCII byte can be, hence the unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "true") return true;
  if (lower == "false") return false;
  Fail(std::string("\"") + key + "\" is not a boolean");
}

std::int32_t AsInt32(const json& value, const char* key) {
  // The JSON type decides, not the value: 2.0 is refused just like 1.5.
  if (value.is_number_float()) Fail(std::string("\"") + key + "\" is not an integer");
  return ParseInt32(AsText(value, key), key);
}

const json& Array(const json& value, const char* key) {
  if (!value.is_array()) Fail(std::string("\"") + key + "\" is not an array");
  return value;
}

// The UTF-8 bytes of a 16-byte credential text.
std::vector<std::uint8_t> SixteenBytes(const json& value, const char* key) {
  if (!value.is_string()) Fail(std::string("\"") + key + "\" is not text");
  const auto& text = value.get_ref<const std::string&>();
  // size() counts bytes, not characters: fifteen ASCII characters and one é make 17 bytes and
  // fail.
  if (text.size() != 16) Fail(std::string("\"") + key + "\" is not 16 bytes");
  return {text.begin(), text.end()};
}

}  // namespace

// ---------------------------------------------------------------- records

ConsentDetails ConsentDetails::FromJson(const json& value) {
  ConsentDetails out;
  for (const json& entry : Array(value, "ConsentDetails")) {
    std::string type = AsText(Member(entry, "consentType"), "consentType");
    // Text other than "1" means off, even "true". A JSON boolean throws, because AsText is not
    // asked to accept one here.
    bool on = AsText(Member(entry, "consentFlg"), "consentFlg") == "1";
    if (type == "1") out.isTrackingAvailable = on;
    if (type == "2") out.isAdvertisementAvailable = on;
  }
  return out;
}

namespace Auth {

::Race Avatar::Race() const {
  switch (species) {
    case 1:
      // Only 0 picks the first variant; the -1 that FromJson stores for a null sex picks the
      // second, as 1 does.
      return sex == 0 ? ::Race::RXM : ::Race::RXF;
    case 2:
      return ::Race::PWV;
    case 3:
      return ::Race::KOY;
    case 4:
      return sex == 0 ? ::Race::TQM : ::Race::TQF;
    case 5:
      return sex == 0 ? ::Race::LZM : ::Race::LZF;
    default:
      // FromJson does not limit the species, so any number outside 1 to 5 ends here and gets a
      // race rather than an error.
      return ::Race::RXM;
  }
}

Avatar Avatar::FromJson(const json& value) {
  Avatar out;
  out.species = AsInt32(Member(value, "species"), "species");
  const json& sex = Member(value, "sex");
  out.sex = sex.is_null() ? -1 : AsInt32(sex, "sex");
  return out;
}

Server Server::FromJson(const json& value) {
  const json& lang = Member(value, "lang");
  if (!lang.is_string()) Fail("\"lang\" is not text");
  Server out;
  out.Lang = lang.get<std::string>();
  out.Region = GetDefaultRegion(out.Lang);
  return out;
}

Server Server::FromLocalSettings() {
  Server out;
  out.Lang = Util::LanguageSpecific::Language().value_or("");
  out.Region = GetDefaultRegion(out.Lang);
  return out;
}

std::string Server::GetDefaultRegion(std::string_view lang) {
  // The match is exact and case-sensitive: "ja-JP" gives "US".
  return lang == "ja" || lang == "zh-Hant" ? "JP" : "US";
}

}  // namespace Auth

const LinkedContents::ContentsInfo* LinkedContents::GetContentsInfo(Title title) const {
  // The cast turns a negative title into a huge index, so the one upper-bound check rejects it
  // too. HasLinkedTitle depends on this, as it passes on an unchecked int.
  auto index = static_cast<std::size_t>(title);
  if (index >= slots_.size() || !slots_[index]) return nullptr;
  // Points into this object, so the pointer must not be kept longer than the object lives.
  return &*slots_[index];
}

void LinkedContents::Set(Title title, ContentsInfo info) {
  auto index = static_cast<std::size_t>(title);
  if (index < slots_.size()) slots_[index] = std::move(info);
}

LinkedContents LinkedContents::FromJson(const json& value) {
  static constexpr std::pair<std::string_view, Title> kIds[] = {
      {"brisko_battle_jp", Title::QuenbrightZBriskoBattleJp},
      {"brisko_battle_ww", Title::QuenbrightZBriskoBattleWw},
      {"vntrsdt_ww", Title::QuenbrightVantors},
      {"parlun_318506_pwjx", Title::QuenbrightPallatine2},
      {"kqz-wu-rn-lobby", Title::QuenbrightTarnwood},
  };
  LinkedContents out;
  for (const json& entry : Array(value, "LinkContents")) {
    std::string id = AsText(Member(entry, "contentID"), "contentID");
    // Read before the id is looked up, so an entry with an unknown id still fails the record if
    // its user id is absent.
    std::string user = AsText(Member(entry, "contentsUserID"), "contentsUserID");
    for (auto [known, title] : kIds) {
      if (id == known) out.Set(title, {user});
    }
  }
  return out;
}

LinkedContents LinkedContents::FromLocalSettings() {
  LinkedContents out;
  // An info with an empty id still counts as linked, because GetContentsInfo tests whether the
  // slot is filled, not what it holds.
  for (auto& slot : out.slots_) slot = ContentsInfo{};
  return out;
}

GrantedItems GrantedItems::FromJson(const json& value) {
  using enum Item;
  static constexpr std::pair<std::string_view, Item> kCodes[] = {
      {"QMR_JP_A", Orvex2022Shirt1},
      {"QMR_AS_A", Orvex2022Shirt1},
      {"QMR_EU_A", Orvex2022Shirt1},
      {"QMR_US_A", Orvex2022Shirt1},
      {"QMR_JP_B", Orvex2022Shirt2},
      {"QMR_AS_B", Orvex2022Shirt2},
      {"QMR_EU_B", Orvex2022Shirt2},
      {"QMR_US_B", Orvex2022Shirt2},
      {"ruza_2022Glasses", Orvex2022Glasses},
      {"ruza_BRISKO8thFMTG_TShirt", Brisko8thFmtgTShirt},
      {"ruza_2023Glasses", Orvex2023Glasses},
      {"ruza_2023VRGoggles", Orvex2023VRGoggle},
      {"ruza_2023Rasq_TShirt", Orvex2023Shirt1},
      {"ruza_2023Orvane_TShirt", Orvex2023Shirt2},
      {"ruza_TN2023_Title", Orvex2023AliasName},
      {"ruza_2023Badge", Orvex2023Badge},
  };
  GrantedItems out;
  for (const json& code : Array(value, "Items")) {
    if (!code.is_string()) Fail("an item code is not text");
    for (auto [known, item] : kCodes) {
      if (code.get_ref<const std::string&>() == known) {
        // Repeated codes, or two codes of one item such as QMR_JP_A and QMR_US_A, just set the
        // same flag again. The index is unchecked, so kCount has to grow with Item.
        out.flags_[static_cast<std::size_t>(item)] = true;
      }
    }
  }
  return out;
}

GrantedItems GrantedItems::FromLocalSettings() {
  GrantedItems out;
  out.flags_.fill(true);
  return out;
}

// ---------------------------------------------------------------- the user

UserInformation UserInformation::FromJson(std::string_view text, const Auth::Token& token) {
  // The false turns the parser's exceptions off; bad input comes back as a discarded value.
  json record = json::parse(text, nullptr, false);
  // The parser's own messages quote the text, which holds the credentials: never pass them on.
  if (record.is_discarded()) Fail("the record is not JSON");
  if (!record.is_object()) Fail("the record is not an object");
  UserInformation out;
  out.token_ = token;
  out.guid_ = SixteenBytes(Member(record, "GUID"), "GUID");
  out.key_ = SixteenBytes(Member(record, "Key"), "Key");
  const json& name = Member(record, "PlayerName");
  if (!name.is_string()) Fail("\"PlayerName\" is not text");
  out.playerName_ = name.get<std::string>();
  out.isGuest_ = ParseBool(AsText(Member(record, "IsGuest"), "IsGuest", true), "IsGuest");
  std::int32_t age = AsInt32(Member(record, "AgeClassification"), "AgeClassification");
  // A number outside 1 to 3 does not fail the record: 7 becomes Unknown, which then prohibits free
  // text.
  out.ageClassification_ = age >= 1 && age <= 3 ? static_cast<Age>(age) : Age::Unknown;
  out.consentDetails_ = ConsentDetails::FromJson(Member(record, "ConsentDetails"));
  out.avatar_ = Auth::Avatar::FromJson(Member(record, "Avatar"));
  out.type_ = AsInt32(Member(record, "Type"), "Type");
  // Needs type_ from the line before. Any non-zero type counts, and SetIsAdministrator can later
  // change the flag while type_ stays.
  out.isAdministrator_ = out.type_ != 0;
  out.server_ = Auth::Server::FromJson(Member(record, "Server"));
  out.linkedContents_ = LinkedContents::FromJson(Member(record, "LinkContents"));
  out.grantedItems_ = GrantedItems::FromJson(Member(record, "Items"));
  const json& kavu = Member(record, "KavuToken");
  if (!kavu.is_string()) Fail("\"KavuToken\" is not text");
  out.kavuToken_ = kavu.get<std::string>();
  return out;
}

std::uint8_t UserInformation::OnlineStatus() const {
  std::uint8_t status = 0;
  // The flags are separate bits, 2 and 4, so a guest who is also an administrator gives 6.
  if (isAdministrator_) status |= OnlineStatusFlag::IsAdministrator;
  if (isGuest_) status |= OnlineStatusFlag::IsGuest;
  return status;
}

bool UserInformation::IsFreeTextCommunicationProhibited() const {
  // Relies on the Age values rising with age and on Unknown being the lowest.
  return isGuest_ || ageClassification_ < Age::ThirteenToSixteen;
}

bool UserInformation::HasLinkedTitle(int title) const {
  return linkedContents_.GetContentsInfo(static_cast<LinkedContents::Title>(title)) != nullptr;
}

Zuqg::Protocol::Api::BasicInformation2 UserInformation::ToBasicInformation2() const {
  Zuqg::Protocol::Api::BasicInformation2 record;
  record.Race = static_cast<std::uint8_t>(avatar_.Race());
  record.DisplayName = Zuqg::Protocol::Api::String24(playerName_);
  record.OnlineStatus = OnlineStatus();
  record.Physique = 128;
  return record;
}

bool UserInformation::UpdateBasicInformation2(
    const Zuqg::Protocol::Api::BasicInformation2& record,
    Zuqg::Protocol::Api::BasicInformation2& result) const {
  // Copied first, so fields the account does not decide pass through and result is filled on both
  // return paths.
  result = record;
  if (record.DisplayName.Str() == playerName_ && record.OnlineStatus == OnlineStatus()) {
    return false;
  }
  result.DisplayName = Zuqg::Protocol::Api::String24(playerName_);
  result.OnlineStatus = OnlineStatus();
  return true;
}

Zuqg::Protocol::Api::ProfileCard UserInformation::GetDefaultProfileCard(
    std::uint32_t& badgesBitMask) {
  badgesBitMask = 0;
  return {};
}

namespace Auth {

bool LocalAccountAllowed(const Util::HostSettings::GameServerHostEntry& loginHost) {
  if (!loginHost.hostDomainFormat.empty()) return false;
  const std::string& address = loginHost.address;
  if (address == "localhost" || address == "::1" || address == "[::1]") return true;
  // 127.0.0.0/8 in dotted-quad form, nothing else.
  int parts = 0;
  std::size_t at = 0;
  // The <= gives a trailing dot one more pass: for "127.0.0.1." the last part is empty and the
  // address is refused. An empty address is refused likewise in the first pass.
  while (at <= address.size()) {
    std::size_t dot = address.find('.', at);
    std::string_view part = std::string_view(address).substr(
        at, dot == std::string::npos ? std::string::npos : dot - at);
    // Three digits at most keep value at 999 or less, so it cannot overflow.
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255 || (parts == 0 && value != 127)) return false;
    ++parts;
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  // "127.0.0" ends with 3 parts and "127.0.0.1.5" with 5, so both are refused.
  return parts == 4;
}

}  // namespace Auth
