// The fetch of the user's record against the dev server's web role, over real TLS on its
// certificates: the URL it requests, the record it decrypts (also one made by `openssl enc`) and
// every failure ending as an error, never a throw.

#include "startup/auth/get_user_information_task.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "comm/base64.h"
#include "devserver/server.h"
#include "engine/http/curl_transport.h"
#include "engine/world.h"
#include "startup/auth/account_service.h"
#include "startup/auth/test_record.h"

namespace Auth {
namespace {

using nlohmann::json;
using Zuq::DevServer::Fault;
using Zuq::DevServer::Reply;
using Zuq::DevServer::Role;
using Zuq::DevServer::VenueServer;

// Used both in the tokens the client holds and in the server's list of tokens, since both sides
// need the same iv for the record to decrypt.
const std::array<std::uint8_t, 16> kIv{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const std::string kKeyBase64 = "oKGio6SlpqeoqaqrrK2ur7CxsrO0tba3uLm6u7y9vr8=";  // a0 .. bf

// `openssl enc -aes-256-cbc -K a0a1..bf -iv 0001..0f -base64 -A` of kFixtureRecord.
const std::string kFixtureRecord =
    R"({"GUID":"ABCDEFGHIJKLMNOP","Key":"qrstuvwxyz012345","PlayerName":"Fixture",)"
    R"("IsGuest":"false","AgeClassification":"2","ConsentDetails":[],)"
    R"("Avatar":{"species":2,"sex":1},"Type":"0","Server":{"lang":"en"},"LinkContents":[],)"
    R"("Items":["ruza_2022Glasses"],"KavuToken":"fk"})";
// Belongs to the record above: after any change to that text this has to be encrypted anew with
// the same key and iv.
const std::string kFixtureParam =
    "SZoIgvylhi2N9pnIpyA0UCL8XGO4n+iwdH+lziHb9rS4piSxxvF/VHeFMRk1d/G9SMDRJMvhVrdvpF48REym5lc9ri3r"
    "UUMfNddI3RpID+QY8OjC/FcQgYodjJ3XNVMNhtQvAjTIyRemQPEn24gjpo9C/WEGDd3DumZG9V3u6r3NPhK2g8aZrAaD"
    "UhfaJCEUxjxsISlCiaUO8r7BtTh0s8T5oUoyL2SUZQoiuP83SxewWYY446r34sAVVOtkxQ52c086sNPaVy6J+ffGATg9"
    "pbinDXTo6HvmXhzByHrDLO217cZz8sBNSQFvFHwy+RNTQPsBRS9jimOsJGy90g7I151D0SORh7qMrpKXCozRayg=";

Zuq::DevServer::Bytes BytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// Goes through the token's own JSON parser and dereferences the result unchecked, so the text must
// be one the parser accepts.
Token MakeToken(const std::string& text) {
  return *Token::FromJson(json{{"token", text}, {"iv", Zuq::Comm::Base64::Encode(kIv)}}.dump(),
                          Token::AcquirerType::WebView);
}

using Auth::Testing::BaseRecord;

Zuq::DevServer::ServerOptions WebOptions(Zuq::DevServer::PkiOptions pki = {}) {
  Zuq::DevServer::ServerOptions o;
  Zuq::DevServer::Account account;
  std::string guid = "0123456789abcdef", key = "fedcba9876543210";
  // Both strings are 16 characters long, the length a record's GUID and key must have.
  std::copy(guid.begin(), guid.end(), account.guid.begin());
  std::copy(key.begin(), key.end(), account.key.begin());
  account.uid = 21;
  account.display_name = "Tester";
  o.accounts = {account};
  o.web = true;
  o.record = true;
  o.pki = std::move(pki);
  o.common_key = *Zuq::Comm::Base64::Decode(kKeyBase64);
  // Both tokens lead to the same account. A text that is not in this list, such as the "t2" of the
  // failure test, is refused.
  o.web_tokens = {{21, "t1", kIv, std::nullopt}, {21, "a/b?c", kIv, std::nullopt}};
  o.tick = std::chrono::milliseconds(0);
  return o;
}

class GetUserInformationTaskTest : public ::testing::Test {
 protected:
  explicit GetUserInformationTaskTest(Zuq::DevServer::PkiOptions pki = {})
      : server_(WebOptions(std::move(pki))) {
    // The client must trust the dev server's own root, so that root is handed over as a CA file.
    // The stream is a temporary and closes at the end of this statement, which leaves the file
    // complete before the transport is made.
    std::ofstream(caFile_) << server_.pki()->root_pem();
    Zuq::Engine::HttpOptions options;
    options.caFile = caFile_.string();
    auto transport = std::make_unique<Zuq::Engine::CurlTransport>(options);
    // Ownership moves into Http::Install on the next line; this plain pointer remains so that Run
    // can wait on the transport.
    transport_ = transport.get();
    Zuq::Engine::Http::Install(world_, std::move(transport));
    // The same key the server encrypts with, given here as Base64.
    AccountService::Of(world_).commonKey = kKeyBase64;
  }
  ~GetUserInformationTaskTest() override { std::filesystem::remove(caFile_); }

  // The name matters as well as the port, because the server's certificate is checked against it.
  std::string Host() const { return "localhost:" + std::to_string(server_.port(Role::Web)); }

  // Runs frames until the task ends; bounded, so a task that never ends fails the test.
  GetUserInformationTask Run(const std::string& tokenText = "t1") {
    GetUserInformationTask task(world_, Host(), MakeToken(tokenText));
    // The call in the condition is what drives the task: the first one sends the request. With
    // waits of at most 10 ms, 1000 rounds bound the waiting to about 10 s.
    for (int i = 0; i < 1000 && !task.IsComplete(); ++i) {
      transport_->WaitForActivity(std::chrono::milliseconds(10));
      world_.Step();
    }
    EXPECT_TRUE(task.IsComplete());
    return task;
  }

  // No line of the log holds any of the secrets.
  void ExpectNoSecretLogged() {
    for (const auto& entry : world_.Log().Entries()) {
      // Includes the token in its percent-encoded form, "a%2F", since that is how it would appear
      // if a URL were logged.
      for (std::string_view secret :
           {"t1", "a/b", "a%2F", "0123456789abcdef", "fedcba9876543210", "kavu", "oKGio6"}) {
        EXPECT_EQ(entry.text.find(secret), std::string::npos) << entry.text;
      }
    }
  }

  // The process id keeps test processes that run at the same time from sharing, or deleting, one
  // another's file.
  std::filesystem::path caFile_ =
      std::filesystem::temp_directory_path() / ("zuq-fetch-ca-" + std::to_string(getpid()));
  // Declared before the world, so it is destroyed after it and the client side is gone before the
  // server stops.
  VenueServer server_;
  Zuq::Engine::World world_;
  Zuq::Engine::CurlTransport* transport_ = nullptr;
};

TEST_F(GetUserInformationTaskTest, FetchesAndDecryptsTheAccountsRecord) {
  GetUserInformationTask task = Run();
  ASSERT_FALSE(task.IsError()) << *task.Error();
  ASSERT_TRUE(task.Result());
  EXPECT_EQ(task.Result()->PlayerName(), "Tester");
  EXPECT_EQ(task.Result()->Guid(), BytesOf("0123456789abcdef"));
  EXPECT_EQ(task.Result()->Key(), BytesOf("fedcba9876543210"));
  EXPECT_EQ(task.Result()->TokenAcquirer(), Token::AcquirerType::WebView);
  std::vector<Zuq::DevServer::Record> seen = server_.recorder().Requests(Role::Web);
  // Exactly one request, so the task neither retried nor sent a second one.
  ASSERT_EQ(seen.size(), 1u);
  // The segment before the token is a GUID made anew for each request, so only its shape can be
  // checked.
  EXPECT_TRUE(std::regex_match(
      seen[0].note,
      std::regex(R"(^/api/fetch/[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}/t1/1\.0$)")))
      << seen[0].note;
  ExpectNoSecretLogged();
}

TEST_F(GetUserInformationTaskTest, ARecordMadeByOpensslEncGivesTheSameRecord) {
  // The scripted answer takes the place of the one the server would encrypt itself, so the
  // client's decryption is checked against a tool independent of both.
  server_.Script(Role::Web, 0, Reply{.body = BytesOf(R"({"param":")" + kFixtureParam + "\"}")});
  GetUserInformationTask task = Run();
  ASSERT_TRUE(task.Result()) << task.Error().value_or("");
  // Parsed straight from the plain text, without fetch or cipher, to give the values the decrypted
  // record must match.
  UserInformation expected = UserInformation::FromJson(kFixtureRecord, MakeToken("t1"));
  EXPECT_EQ(task.Result()->PlayerName(), "Fixture");
  EXPECT_EQ(task.Result()->Guid(), expected.Guid());
  EXPECT_EQ(task.Result()->Key(), expected.Key());
  EXPECT_EQ(task.Result()->Avatar().Race(), Race::PWV);
  EXPECT_EQ(task.Result()->Server().Region, "US");
  EXPECT_TRUE(task.Result()->GrantedItems().Has(GrantedItems::Item::Orvex2022Glasses));
}

TEST_F(GetUserInformationTaskTest, ATokenThatLooksLikeAPathReachesTheServerEncoded) {
  GetUserInformationTask task = Run("a/b?c");
  // The server decodes the segment back to the token it knows; otherwise there would be no result.
  EXPECT_TRUE(task.Result()) << task.Error().value_or("");
  std::vector<Zuq::DevServer::Record> seen = server_.recorder().Requests(Role::Web);
  ASSERT_EQ(seen.size(), 1u);
  // The slash becomes %2F and the question mark %3F. Left as they are, they would split the path
  // and begin a query.
  EXPECT_TRUE(seen[0].note.ends_with("/a%2Fb%3Fc/1.0")) << seen[0].note;
  ExpectNoSecretLogged();
}

// The record's edge cases, each fetched through the web role.
TEST_F(GetUserInformationTaskTest, TheRecordsEdgeCases) {
  // Each case edits a copy of the valid base record and then inspects the user parsed from it.
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::function<void(const UserInformation&)> check;
  };
  using Age = UserInformation::Age;
  using Item = GrantedItems::Item;
  using Title = LinkedContents::Title;
  const Case cases[] = {
      {"age 0", [](json& j) { j["AgeClassification"] = 0; },
       [](const UserInformation& u) {
         // An age that is not known is treated strictly: free text is prohibited.
         EXPECT_EQ(u.AgeClassification(), Age::Unknown);
         EXPECT_TRUE(u.IsFreeTextCommunicationProhibited());
       }},
      {"age 7", [](json& j) { j["AgeClassification"] = "7"; },
       [](const UserInformation& u) {
         // A number outside the known classes, here also given as a string, ends up the same as 0
         // and does not fail the record.
         EXPECT_EQ(u.AgeClassification(), Age::Unknown);
         EXPECT_TRUE(u.IsFreeTextCommunicationProhibited());
       }},
      {"type 3", [](json& j) { j["Type"] = 3; },
       [](const UserInformation& u) {
         EXPECT_EQ(u.Type(), 3);
         EXPECT_TRUE(u.IsAdministrator());
         EXPECT_EQ(u.OnlineStatus(), 2);
       }},
      {"type 3 guest", [](json& j) { j["Type"] = "3", j["IsGuest"] = true; },
       [](const UserInformation& u) {
         // Being a guest changes the status of type 3 from 2 to 6 and prohibits free text. The
         // type is a string here and a number in the case before, and both are read as 3.
         EXPECT_EQ(u.OnlineStatus(), 6);
         EXPECT_TRUE(u.IsFreeTextCommunicationProhibited());
       }},
      {"consents as numbers",
       [](json& j) {
         // Flags given as the numbers 1 and 0 must be read as granted and refused.
         j["ConsentDetails"] = json::parse(
             R"([{"consentType": 1, "consentFlg": 1}, {"consentType": 2, "consentFlg": 0}])");
       },
       [](const UserInformation& u) {
         EXPECT_TRUE(u.ConsentDetails().IsTrackingAvailable());
         EXPECT_FALSE(u.ConsentDetails().IsAdvertisementAvailable());
       }},
      {"species 4 sex 1",
       [](json& j) {
         j["Avatar"] = {{"species", 4}, {"sex", 1}};
       },
       [](const UserInformation& u) { EXPECT_EQ(static_cast<int>(u.Avatar().Race()), 7); }},
      {"species 9",
       [](json& j) {
         // A species out of range gives race 0 and leaves the record valid.
         j["Avatar"] = {{"species", 9}, {"sex", 1}};
       },
       [](const UserInformation& u) { EXPECT_EQ(static_cast<int>(u.Avatar().Race()), 0); }},
      {"sex null",
       [](json& j) {
         // A null sex must not fail the record either; species 1 then gives race 1.
         j["Avatar"] = {{"species", 1}, {"sex", nullptr}};
       },
       [](const UserInformation& u) { EXPECT_EQ(static_cast<int>(u.Avatar().Race()), 1); }},
      {"zh-Hant",
       [](json& j) {
         j["Server"] = {{"lang", "zh-Hant"}};
       },
       [](const UserInformation& u) { EXPECT_EQ(u.Server().Region, "JP"); }},
      {"fr",
       [](json& j) {
         // A language without a region of its own falls to "US", the same region that "en" gives
         // in the fixture record.
         j["Server"] = {{"lang", "fr"}};
       },
       [](const UserInformation& u) { EXPECT_EQ(u.Server().Region, "US"); }},
      {"unknown content id",
       [](json& j) {
         j["LinkContents"] = json::parse(R"([{"contentID":"other","contentsUserID":"u"}])");
       },
       [](const UserInformation& u) {
         // An entry with an unknown id is passed over, so no title counts as linked.
         for (int t = 0; t < 8; ++t) EXPECT_FALSE(u.HasLinkedTitle(t)) << t;
       }},
      {"title 0 twice",
       [](json& j) {
         j["LinkContents"] = json::parse(
             R"([{"contentID":"brisko_battle_jp","contentsUserID":"a"},
                 {"contentID":"brisko_battle_jp","contentsUserID":"b"}])");
       },
       [](const UserInformation& u) {
         const auto* info = u.LinkedContents().GetContentsInfo(Title::QuenbrightZBriskoBattleJp);
         ASSERT_TRUE(info);
         // When a title occurs twice, the later entry replaces the earlier one.
         EXPECT_EQ(info->ContentsUserId, "b");
       }},
      {"items",
       [](json& j) {
         j["Items"] = {"QMR_EU_B", "ruza_2023Badge"};
       },
       [](const UserInformation& u) {
         // The whole array is compared, so the check also fails if an item that was not named gets
         // set.
         std::array<bool, GrantedItems::kCount> expected{};
         expected[static_cast<int>(Item::Orvex2022Shirt2)] = true;
         expected[static_cast<int>(Item::Orvex2023Badge)] = true;
         EXPECT_EQ(u.GrantedItems().Flags(), expected);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so the edits of one do not reach the next.
    json record = BaseRecord();
    c.change(record);
    server_.SetWebRecord("t1", record.dump());
    GetUserInformationTask task = Run();
    ASSERT_TRUE(task.Result()) << task.Error().value_or("");
    c.check(*task.Result());
  }
}

TEST_F(GetUserInformationTaskTest, EveryFailureIsAnErrorNeverAThrow) {
  json shortGuid = BaseRecord();
  // One character short of the required 16.
  shortGuid["GUID"] = "0123456789abcde";
  // Only cases that set a text have the message compared; for the others any error will do.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string token = "t1";
    std::optional<std::string> text{};
  };
  const Case cases[] = {
      {"403",
       [&] { server_.Script(Role::Web, 0, Reply{.status = 403, .body = BytesOf("denied")}); }, "t1",
       "denied"},
      {"unknown token", [] {}, "t2", "denied"},
      {"wrong key", [&] { AccountService::Of(world_).commonKey = std::string(43, 'B') + "="; }},
      {"truncated param",
       [&] {
         // 64 Base64 characters are 48 bytes, three whole blocks. The text thus passes the Base64
         // and size checks and fails only after them.
         server_.Script(
             Role::Web, 0,
             Reply{.body = BytesOf(R"({"param":")" + kFixtureParam.substr(0, 64) + "\"}")});
       }},
      {"param not Base64",
       [&] { server_.Script(Role::Web, 0, Reply{.body = BytesOf(R"({"param":"***"})")}); }},
      {"no param", [&] { server_.Script(Role::Web, 0, Reply{.body = BytesOf(R"({"p":1})")}); }},
      {"not JSON", [&] { server_.Script(Role::Web, 0, Reply{.body = BytesOf("<html>")}); }},
      {"15-byte GUID", [&] { server_.SetWebRecord("t1", shortGuid.dump()); }},
      {"closed", [&] { server_.Script(Role::Web, 0, Reply{.fault = Fault::Close}); }},
      {"no answer",
       [&] {
         // Set before the task is made, because its constructor copies the limit. The default of
         // 30 s would outlast the roughly 10 s that Run waits.
         AccountService::Of(world_).fetchTimeout = std::chrono::milliseconds(300);
         server_.Script(Role::Web, 0, Reply{.fault = Fault::NoAnswer});
       }},
      {"body over 64 KiB",
       [&] {
         // 70,000 characters are more than the cap of 64 * 1024 = 65,536 bytes.
         server_.Script(Role::Web, 0,
                        Reply{.body = BytesOf("{\"param\":\"" + std::string(70'000, 'A') + "\"}")});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The key and the record are put back first because an earlier case may have replaced them;
    // arrange then changes only what its case needs.
    AccountService::Of(world_).commonKey = kKeyBase64;
    server_.SetWebRecord("t1", BaseRecord().dump());
    c.arrange();
    GetUserInformationTask task = Run(c.token);
    EXPECT_TRUE(task.IsError());
    EXPECT_FALSE(task.Result());
    if (c.text) {
      EXPECT_EQ(task.Error(), c.text);
    }
  }
  // Checked once after the loop, over the log entries of all the cases, since failures are where a
  // secret could slip into a message.
  ExpectNoSecretLogged();
}

TEST_F(GetUserInformationTaskTest, AKeyThatIsNotBase64Of32BytesFailsNamingTheSettingUnsent) {
  // "AAAA" is valid Base64 but holds only 3 bytes. The 44 asterisks have the length of an encoded
  // 32-byte key but are not Base64 characters.
  for (std::string key : {std::string(), std::string("AAAA"), std::string(44, '*')}) {
    AccountService::Of(world_).commonKey = key;
    GetUserInformationTask task = Run();
    ASSERT_TRUE(task.IsError());
    EXPECT_NE(task.Error()->find("CommonKey"), std::string::npos) << *task.Error();
  }
  // The key is checked before the request is made, so the server must have seen nothing.
  EXPECT_TRUE(server_.recorder().Requests(Role::Web).empty());
}

TEST_F(GetUserInformationTaskTest, AnApiHostThatIsNotHostAndPortIsRefusedUnsent) {
  GetUserInformationTask task(world_, Host() + "/x?", MakeToken("t1"));
  // One poll is enough, without Run, because the host is refused while the URL is being built and
  // no request is started.
  EXPECT_TRUE(task.IsComplete());
  EXPECT_TRUE(task.IsError());
  EXPECT_TRUE(server_.recorder().Requests(Role::Web).empty());
}

class ForeignLeafTest : public GetUserInformationTaskTest {
 protected:
  // Gives the server a certificate for another name, while the client still connects to localhost
  // and trusts the root that issued it. Only the name is wrong.
  ForeignLeafTest()
      : GetUserInformationTaskTest(Zuq::DevServer::PkiOptions{{"example.org"}, {}, false, false}) {}
};

TEST_F(ForeignLeafTest, ALeafIssuedForAnotherNameIsRefused) {
  GetUserInformationTask task = Run();
  EXPECT_TRUE(task.IsError());
  // The certificate is refused during the TLS handshake, before the request line with the token in
  // its path would be sent.
  EXPECT_TRUE(server_.recorder().Requests(Role::Web).empty()) << "nothing sent to that peer";
}

}  // namespace
}  // namespace Auth
