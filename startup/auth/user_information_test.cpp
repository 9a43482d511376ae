/*
 * Checks how account JSON becomes a UserInformation, which records are refused, how appearance
 * records are merged, and which hosts admit the local account. Most tests take a fresh BaseRecord,
 * change one or more members and send it through Read, so a case differs from a valid record only
 * by its own change. The refusal tests also make sure that an error text does not carry a
 * credential.
 */
#include "startup/auth/user_information.h"

#include <gtest/gtest.h>

#include <functional>

#include "startup/auth/test_record.h"

namespace {

using json = nlohmann::json;

using Auth::Testing::BaseRecord;

// Dumps the record to text first, so each case goes through the real parser and not just the
// member readers.
UserInformation Read(const json& record) {
  return UserInformation::FromJson(record.dump(), Auth::Token::None());
}

TEST(UserInformationTest, TheBaseRecord) {
  UserInformation user = Read(BaseRecord());
  EXPECT_EQ(user.Guid(), (std::vector<std::uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8',
                                                    '9', 'a', 'b', 'c', 'd', 'e', 'f'}));
  EXPECT_EQ(user.Key().size(), 16u);
  EXPECT_EQ(user.PlayerName(), "Tester");
  EXPECT_FALSE(user.IsGuest());
  EXPECT_EQ(user.AgeClassification(), UserInformation::Age::SixteenOrOver);
  EXPECT_FALSE(user.IsFreeTextCommunicationProhibited());
  EXPECT_EQ(user.Server().Region, "JP");
  EXPECT_EQ(user.KavuToken(), "kavu-secret");
  EXPECT_EQ(user.OnlineStatus(), 0);
}

// Each case changes the base record and checks what follows.
TEST(UserInformationTest, TheRecordsMembersTable) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::function<void(const UserInformation&)> check;
  };
  // The record's edge cases are fetched through the web role in the fetch task's tests; these
  // are the readings around them.
  const Case cases[] = {
      {"age 2", [](json& j) { j["AgeClassification"] = 2; },
       [](const UserInformation& u) { EXPECT_FALSE(u.IsFreeTextCommunicationProhibited()); }},
      {"guest as text", [](json& j) { j["IsGuest"] = " True"; },
       [](const UserInformation& u) {
         // The leading space is trimmed and the case ignored. Status 4 is the guest bit alone, so
         // the base record's type must be 0.
         EXPECT_TRUE(u.IsGuest());
         EXPECT_EQ(u.OnlineStatus(), 4);
       }},
      {"later consent wins",
       [](json& j) {
         // The array replaces the base one entirely. Type 2 is switched on and then off, type 9 is
         // skipped, and with no type 1 entry tracking keeps its default of false.
         j["ConsentDetails"] = json::parse(
             R"([{"consentType":"2","consentFlg":"1"},{"consentType":"2","consentFlg":"0"},
                 {"consentType":"9","consentFlg":"1"}])");
       },
       [](const UserInformation& u) {
         EXPECT_FALSE(u.ConsentDetails().IsTrackingAvailable());
         EXPECT_FALSE(u.ConsentDetails().IsAdvertisementAvailable());
       }},
      {"species 5 sex 0",
       [](json& j) {
         j["Avatar"] = {{"species", 5}, {"sex", 0}};
       },
       [](const UserInformation& u) { EXPECT_EQ(u.Avatar().Race(), Race::LZM); }},
      {"a numeric user id",
       [](json& j) {
         j["LinkContents"] = json::parse(R"([{"contentID":"kqz-wu-rn-lobby","contentsUserID":7}])");
       },
       [](const UserInformation& u) {
         using T = LinkedContents::Title;
         // The number 7 is read as the text "7". The pointer is used unchecked, so an unlinked
         // title would crash here rather than fail an expectation.
         EXPECT_EQ(u.LinkedContents().GetContentsInfo(T::QuenbrightTarnwood)->ContentsUserId, "7");
         EXPECT_FALSE(u.LinkedContents().GetContentsInfo(T::QuenbrightVantors));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so no change leaks into the next one.
    json record = BaseRecord();
    c.change(record);
    c.check(Read(record));
  }
}

TEST(UserInformationTest, AMissingOrMalformedMemberFailsTheWholeRecord) {
  const std::pair<const char*, std::function<void(json&)>> cases[] = {
      {"no KavuToken", [](json& j) { j.erase("KavuToken"); }},
      {"no Items", [](json& j) { j.erase("Items"); }},
      {"15-byte GUID", [](json& j) { j["GUID"] = "0123456789abcde"; }},
      {"17-byte Key", [](json& j) { j["Key"] = "0123456789abcdef0"; }},
      {"16 characters, 17 bytes", [](json& j) { j["GUID"] = "0123456789abcde\u00e9"; }},
      {"GUID a number", [](json& j) { j["GUID"] = 1234567890123456; }},
      {"IsGuest maybe", [](json& j) { j["IsGuest"] = "maybe"; }},
      {"age text", [](json& j) { j["AgeClassification"] = "three"; }},
      {"type too big", [](json& j) { j["Type"] = "4294967296"; }},
      {"type fraction", [](json& j) { j["Type"] = 1.5; }},
      {"consents an object", [](json& j) { j["ConsentDetails"] = json::object(); }},
      {"consent without flag",
       [](json& j) { j["ConsentDetails"] = json::parse(R"([{"consentType":"1"}])"); }},
      {"avatar without sex",
       [](json& j) {
         // An absent sex is refused, whereas a null one would be read as -1.
         j["Avatar"] = {{"species", 1}};
       }},
      {"lang a number",
       [](json& j) {
         // The doubled braces make an object with one member; a single pair would make the array
         // ["lang", 1].
         j["Server"] = {{"lang", 1}};
       }},
      {"item a number", [](json& j) { j["Items"] = {1}; }},
  };
  for (const auto& [name, change] : cases) {
    json record = BaseRecord();
    change(record);
    EXPECT_THROW(Read(record), UserInformationFormatError) << name;
  }
  // Cut off inside a string, so the parser itself rejects it before any member is read.
  EXPECT_THROW(UserInformation::FromJson("{\"GUID\": \"0123456789", Auth::Token::None()),
               UserInformationFormatError);
  try {
    // This GUID is exactly 16 bytes and passes, so the failure comes from the numeric Key, at a
    // point where the GUID has already been read.
    UserInformation::FromJson(R"({"GUID": "secret-guid-0123", "Key": 5})", Auth::Token::None());
    // Reached only if nothing was thrown; without it the test would pass silently.
    FAIL();
  } catch (const UserInformationFormatError& e) {
    EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
  }
}

TEST(UserInformationTest, AppearanceRecordsFromTheAccount) {
  json record = BaseRecord();
  record["Type"] = 1;
  record["Avatar"] = {{"species", 4}, {"sex", 0}};
  UserInformation user = Read(record);
  Zuqg::Protocol::Api::BasicInformation2 own = user.ToBasicInformation2();
  // Species 4 with sex 0 is TQM, whose number goes into the record.
  EXPECT_EQ(own.Race, 6);
  EXPECT_EQ(own.DisplayName.Str(), "Tester");
  EXPECT_EQ(own.OnlineStatus, 2);
  EXPECT_EQ(own.Physique, 128);
  EXPECT_EQ(own.FaceIndex, 0);

  Zuqg::Protocol::Api::BasicInformation2 server = own;
  // Fields the account does not decide get values of their own, so that a merge which rebuilt the
  // record instead of copying it would show. 300 also does not fit in one byte.
  server.FaceIndex = 9;
  server.Accessory2Index = 300;
  Zuqg::Protocol::Api::BasicInformation2 merged;
  // Name and status already match, so nothing needs an update, yet merged must still be filled.
  EXPECT_FALSE(user.UpdateBasicInformation2(server, merged));
  EXPECT_EQ(merged, server);

  server.DisplayName = Zuqg::Protocol::Api::String24(std::string("Old"));
  server.OnlineStatus = 0;
  EXPECT_TRUE(user.UpdateBasicInformation2(server, merged));
  EXPECT_EQ(merged.DisplayName.Str(), "Tester");
  EXPECT_EQ(merged.OnlineStatus, 2);
  EXPECT_EQ(merged.FaceIndex, 9);
  EXPECT_EQ(merged.Accessory2Index, 300);

  // Starts at a non-zero value to prove that the call writes the mask.
  std::uint32_t mask = 77;
  EXPECT_EQ(UserInformation::GetDefaultProfileCard(mask), Zuqg::Protocol::Api::ProfileCard{});
  EXPECT_EQ(mask, 0u);
}

TEST(LocalAccountAllowedTest, OnlyLoopbackWithoutAHostNameFormat) {
  auto host = [](std::string address, std::string format = "") {
    Util::HostSettings::GameServerHostEntry entry;
    entry.address = std::move(address);
    entry.hostDomainFormat = std::move(format);
    return entry;
  };
  for (const char* address : {"127.0.0.1", "127.9.9.9", "::1", "localhost"}) {
    EXPECT_TRUE(Auth::LocalAccountAllowed(host(address))) << address;
  }
  // Each address breaks a different step: the first number is not 127, a part is empty or too
  // long, there are three or five parts, 256 exceeds a byte, or a letter follows the digits.
  for (const char* address : {"10.0.0.1", "example.org", "", "128.0.0.1", "127.0.0", "127.0.0.1.5",
                              "127.0.0.256", "127.0.0.1x", "localhost.example.org"}) {
    EXPECT_FALSE(Auth::LocalAccountAllowed(host(address))) << address;
  }
  // A loopback address is not enough once a host-name format is set.
  EXPECT_FALSE(Auth::LocalAccountAllowed(host("127.0.0.1", "{0}.example.org")));
}

}  // namespace
