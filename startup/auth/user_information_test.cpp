#include "startup/auth/user_information.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using json = nlohmann::json;

json BaseRecord() {
  return json::parse(R"({
    "GUID": "0123456789abcdef", "Key": "fedcba9876543210", "PlayerName": "Tester",
    "IsGuest": "false", "AgeClassification": "3",
    "ConsentDetails": [{"consentType": "1", "consentFlg": "1"}],
    "Avatar": {"species": 1, "sex": 0}, "Type": "0", "Server": {"lang": "ja"},
    "LinkContents": [], "Items": [], "KavuToken": "kt"})");
}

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
  EXPECT_EQ(user.KavuToken(), "kt");
  EXPECT_EQ(user.OnlineStatus(), 0);
}

// Each case changes the base record and checks what follows.
TEST(UserInformationTest, TheRecordsMembersTable) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::function<void(const UserInformation&)> check;
  };
  using Age = UserInformation::Age;
  using Item = GrantedItems::Item;
  const Case cases[] = {
      {"age 0", [](json& j) { j["AgeClassification"] = 0; },
       [](const UserInformation& u) {
         EXPECT_EQ(u.AgeClassification(), Age::Unknown);
         EXPECT_TRUE(u.IsFreeTextCommunicationProhibited());
       }},
      {"age 7", [](json& j) { j["AgeClassification"] = "7"; },
       [](const UserInformation& u) { EXPECT_EQ(u.AgeClassification(), Age::Unknown); }},
      {"age 2", [](json& j) { j["AgeClassification"] = 2; },
       [](const UserInformation& u) { EXPECT_FALSE(u.IsFreeTextCommunicationProhibited()); }},
      {"guest", [](json& j) { j["IsGuest"] = true; },
       [](const UserInformation& u) {
         EXPECT_TRUE(u.IsGuest());
         EXPECT_TRUE(u.IsFreeTextCommunicationProhibited());
         EXPECT_EQ(u.OnlineStatus(), 4);
       }},
      {"guest as text", [](json& j) { j["IsGuest"] = " True"; },
       [](const UserInformation& u) { EXPECT_TRUE(u.IsGuest()); }},
      {"type 3", [](json& j) { j["Type"] = 3; },
       [](const UserInformation& u) {
         EXPECT_EQ(u.Type(), 3);
         EXPECT_EQ(u.AdministratorId(), 3);
         EXPECT_TRUE(u.IsAdministrator());
         EXPECT_EQ(u.OnlineStatus(), 2);
       }},
      {"type 3 guest", [](json& j) { j["Type"] = "3", j["IsGuest"] = "true"; },
       [](const UserInformation& u) { EXPECT_EQ(u.OnlineStatus(), 6); }},
      {"consents as numbers",
       [](json& j) {
         j["ConsentDetails"] = json::parse(
             R"([{"consentType": 1, "consentFlg": 1}, {"consentType": 2, "consentFlg": 0}])");
       },
       [](const UserInformation& u) {
         EXPECT_TRUE(u.ConsentDetails().IsTrackingAvailable());
         EXPECT_FALSE(u.ConsentDetails().IsAdvertisementAvailable());
       }},
      {"later consent wins",
       [](json& j) {
         j["ConsentDetails"] = json::parse(
             R"([{"consentType":"2","consentFlg":"1"},{"consentType":"2","consentFlg":"0"},
                 {"consentType":"9","consentFlg":"1"}])");
       },
       [](const UserInformation& u) {
         EXPECT_FALSE(u.ConsentDetails().IsTrackingAvailable());
         EXPECT_FALSE(u.ConsentDetails().IsAdvertisementAvailable());
       }},
      {"species 4 sex 1",
       [](json& j) {
         j["Avatar"] = {{"species", 4}, {"sex", 1}};
       },
       [](const UserInformation& u) { EXPECT_EQ(u.Avatar().Race(), Race::TQF); }},
      {"species 9",
       [](json& j) {
         j["Avatar"] = {{"species", 9}, {"sex", 1}};
       },
       [](const UserInformation& u) { EXPECT_EQ(u.Avatar().Race(), Race::RXM); }},
      {"sex null",
       [](json& j) {
         j["Avatar"] = {{"species", 1}, {"sex", nullptr}};
       },
       [](const UserInformation& u) {
         EXPECT_EQ(u.Avatar().sex, -1);
         EXPECT_EQ(u.Avatar().Race(), Race::RXF);
       }},
      {"species 5 sex 0",
       [](json& j) {
         j["Avatar"] = {{"species", 5}, {"sex", 0}};
       },
       [](const UserInformation& u) { EXPECT_EQ(u.Avatar().Race(), Race::LZM); }},
      {"zh-Hant",
       [](json& j) {
         j["Server"] = {{"lang", "zh-Hant"}};
       },
       [](const UserInformation& u) { EXPECT_EQ(u.Server().Region, "JP"); }},
      {"fr",
       [](json& j) {
         j["Server"] = {{"lang", "fr"}};
       },
       [](const UserInformation& u) { EXPECT_EQ(u.Server().Region, "US"); }},
      {"unknown content id",
       [](json& j) {
         j["LinkContents"] = json::parse(R"([{"contentID":"other","contentsUserID":"u"}])");
       },
       [](const UserInformation& u) {
         for (int t = 0; t < 8; ++t) EXPECT_FALSE(u.HasLinkedTitle(t)) << t;
       }},
      {"title 0 twice",
       [](json& j) {
         j["LinkContents"] = json::parse(R"([{"contentID":"brisko_battle_jp","contentsUserID":"a"},
             {"contentID":"brisko_battle_jp","contentsUserID":"b"},
             {"contentID":"kqz-wu-rn-lobby","contentsUserID":7}])");
       },
       [](const UserInformation& u) {
         using T = LinkedContents::Title;
         ASSERT_TRUE(u.LinkedContents().GetContentsInfo(T::QuenbrightZBriskoBattleJp));
         EXPECT_EQ(u.LinkedContents().GetContentsInfo(T::QuenbrightZBriskoBattleJp)->ContentsUserId,
                   "b");
         EXPECT_EQ(u.LinkedContents().GetContentsInfo(T::QuenbrightTarnwood)->ContentsUserId, "7");
         EXPECT_FALSE(u.LinkedContents().GetContentsInfo(T::QuenbrightVantors));
       }},
      {"items",
       [](json& j) {
         j["Items"] = {"QMR_EU_B", "ruza_2023Badge", "unknown"};
       },
       [](const UserInformation& u) {
         std::array<bool, GrantedItems::kCount> expected{};
         expected[static_cast<int>(Item::Orvex2022Shirt2)] = true;
         expected[static_cast<int>(Item::Orvex2023Badge)] = true;
         EXPECT_EQ(u.GrantedItems().Flags(), expected);
         EXPECT_TRUE(u.HasGrantedOrvex2023Badge());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
         j["Avatar"] = {{"species", 1}};
       }},
      {"lang a number",
       [](json& j) {
         j["Server"] = {{"lang", 1}};
       }},
      {"item a number", [](json& j) { j["Items"] = {1}; }},
  };
  for (const auto& [name, change] : cases) {
    json record = BaseRecord();
    change(record);
    EXPECT_THROW(Read(record), UserInformationFormatError) << name;
  }
  EXPECT_THROW(UserInformation::FromJson("{\"GUID\": \"0123456789", Auth::Token::None()),
               UserInformationFormatError);
  try {
    UserInformation::FromJson(R"({"GUID": "secret-guid-0123", "Key": 5})", Auth::Token::None());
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
  EXPECT_EQ(own.Race, 6);
  EXPECT_EQ(own.DisplayName.Str(), "Tester");
  EXPECT_EQ(own.OnlineStatus, 2);
  EXPECT_EQ(own.Physique, 128);
  EXPECT_EQ(own.FaceIndex, 0);

  Zuqg::Protocol::Api::BasicInformation2 server = own;
  server.FaceIndex = 9;
  server.Accessory2Index = 300;
  Zuqg::Protocol::Api::BasicInformation2 merged;
  EXPECT_FALSE(user.UpdateBasicInformation2(server, merged));
  EXPECT_EQ(merged, server);

  server.DisplayName = Zuqg::Protocol::Api::String24(std::string("Old"));
  server.OnlineStatus = 0;
  EXPECT_TRUE(user.UpdateBasicInformation2(server, merged));
  EXPECT_EQ(merged.DisplayName.Str(), "Tester");
  EXPECT_EQ(merged.OnlineStatus, 2);
  EXPECT_EQ(merged.FaceIndex, 9);
  EXPECT_EQ(merged.Accessory2Index, 300);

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
  for (const char* address : {"10.0.0.1", "example.org", "", "128.0.0.1", "127.0.0", "127.0.0.1.5",
                              "127.0.0.256", "127.0.0.1x", "localhost.example.org"}) {
    EXPECT_FALSE(Auth::LocalAccountAllowed(host(address))) << address;
  }
  EXPECT_FALSE(Auth::LocalAccountAllowed(host("127.0.0.1", "{0}.example.org")));
}

}  // namespace
