/*
 * Runs ConnectionManager from end to end against a VenueServer built in the same process, then
 * checks what each side saw. A test builds a Fixture, scripts the replies or faults the server
 * should give, starts an operation and steps frames by hand until its future completes. The
 * outcome is then read from four places: the response, the manager's state, the order of its
 * events and the server's recorder. Nothing on the client's main thread moves between frames, so a
 * test can hold an attempt at a chosen point simply by not stepping. Replies must be scripted
 * before the request that should meet them.
 */
#include "startup/connect/connection_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "comm/base64.h"
#include "comm/cert_store.h"
#include "devserver/server.h"
#include "engine/application.h"
#include "engine/assets/bundle_catalog.h"
#include "engine/http/curl_transport.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/constants/client_response.h"
#include "foundation/settings/host_settings.h"
#include "protocol/api/user.h"
#include "protocol/responses.h"
#include "startup/auth/account_service.h"
#include "startup/auth/test_record.h"
#include "startup/connect/testing.h"

namespace {

using namespace std::chrono_literals;
using Zuq::DevServer::Account;
using Zuq::DevServer::EventKind;
using Zuq::DevServer::Fault;
using Zuq::DevServer::Reply;
using Zuq::DevServer::Role;
using Zuq::DevServer::ServerOptions;
using Zuq::DevServer::VenueServer;
using Zuq::Engine::LogLevel;
using Zuqg::Protocol::ResponseExtensions;
namespace A = Zuqg::Protocol::Api;
using Results = Util::ConnectionManagerResponse;
using Response = ConnectionManager::Response;
using State = ConnectingState;

// The id the local account is registered under. Expected records are built with it, and
// CloseClient and PushIdNotification use it to name the connection they act on.
constexpr std::int64_t kUid = 5;
using ConnectTesting::EncodedToken;
using ConnectTesting::kTokenUid;
using ConnectTesting::TokenAccount;
// Limits each wait in real time, while the manager's own timeouts run on game time. The area
// switch that waits out its 10 s lock needs 600 frames of 1/60 s inside this limit, so a frame may
// take about 16 ms of real time on average.
constexpr auto kRealTimeLimit = 10s;
using ConnectTesting::kCommonKeyBase64;

// Turns a response into "source-command-status", with the command in hex and the status in
// decimal. Status 5 for API command 0x1007 reads "2-1007-00005". The first digit is 1 for login, 2
// for API and 3 for real-time; the client's own results start with "0-0002".
std::string Code(const Response& response) {
  return ResponseExtensions::ToErrorCode(response);
}

// Gives the bytes a request should have in the recorder, whose bodies come without the header.
// Comparing whole bodies checks each field at once, including those a test leaves at their
// defaults. The request must serialize to at least 10 bytes.
std::vector<std::uint8_t> BodyOf(const Zuq::Comm::Request& request) {
  auto bytes = request.ToByteString().ToArray();
  return {bytes.begin() + 10, bytes.end()};  // after the request header
}

// Looks for the text anywhere in the body, so a match on "JP" shows that the region was sent but
// not in which field.
bool Contains(const std::vector<std::uint8_t>& body, std::string_view text) {
  return std::search(body.begin(), body.end(), text.begin(), text.end()) != body.end();
}

ServerOptions DefaultServerOptions(bool tls) {
  ServerOptions options;
  options.record = true;
  // Without a periodic tick, real-time frames go out when a test calls TickNow. The area switch
  // cases need this: one must see no frame for 10 s of game time, the other starts them after 3 s.
  options.tick = 0ms;
  options.areas = {{1, 100, false}, {2, 100, false}, {3, 100, false}};
  options.default_area = 1;
  options.login_tls = options.api_tls = options.rt_tls = tls;
  options.web = true;
  // Fixture hands the same constant to the client's AccountService, there still in Base64. Both
  // sides have to change together.
  options.common_key = *Zuq::Comm::Base64::Decode(kCommonKeyBase64);
  options.web_tokens = {
      {kTokenUid, ConnectTesting::kToken, ConnectTesting::kTokenIv, std::nullopt}};
  // Only the token's account is known at the start. The local account has to be added with
  // RegisterLocalAccount; a sign-in without that ends in "1-0005-00503", which the "unknown
  // account" case relies on.
  options.accounts = {TokenAccount()};
  return options;
}

// A world with the network client and the connection manager on one object, host settings
// naming the test server, the locales "ja" and "en", and the dev server on loopback. Frames are
// 1/60 s of game time with a short real sleep, so the network threads make progress.
class Fixture {
 public:
  explicit Fixture(bool tls = false, int defaultAreaId = 1,
                   std::function<void(ServerOptions&)> tweak = {}) {
    ServerOptions options = DefaultServerOptions(tls);
    // The tweak has to run before the server is built, because the server takes its options in the
    // constructor.
    if (tweak) tweak(options);
    server = std::make_unique<VenueServer>(options);
    // "t1" is the one token with a web record here. A test that needs other user data replaces the
    // record under the same name; "t9" has none and so gives a refused fetch.
    server->SetWebRecord("t1", Auth::Testing::BaseRecord().dump());
    if (tls) Zuq::Comm::CertStore::Add(Zuq::Comm::ParseCertificateDer(server->pki()->root_der()));
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the HTTP transport is given its path. It is needed in the plain run too, as the flag
    // leaves the web role alone.
    std::ofstream(caFile) << server->pki()->root_pem();
    Zuq::Engine::HttpOptions http;
    http.caFile = caFile.string();
    Zuq::Engine::Http::Install(world, std::make_unique<Zuq::Engine::CurlTransport>(http));
    Auth::AccountService::Of(world).commonKey = kCommonKeyBase64;
    // "Essentials" needs nothing: no bundle behind it.
    Zuq::Engine::BundleCatalog::Of(world).AddKey("Essentials", {});
    auto& localization = Zuq::Engine::Localization::Of(world);
    localization.AddLocale({"ja", "Japanese"});
    localization.AddLocale({"en", "English"});
    localization.SelectLocale("ja");
    // The settings can be filled in only once the server exists, since they name the ports it is
    // listening on.
    auto& hosts = world.LoadSettingsAsset<Util::HostSettings>("HostSettings");
    hosts.Current().overridableSettings.accountServerHostApi =
        "localhost:" + std::to_string(server->port(Role::Web));
    hosts.Current().overridableSettings.gameServerHost = {server->host(), server->port(Role::Login),
                                                          tls, defaultAreaId, ""};
    auto& object = world.CreateObject("Network");
    client = &object.AddComponent<ZuqgNetworkClient::NetworkClient>();
    manager = &object.AddComponent<ConnectionManager>();
    // Must be cleared before the first frame, or that frame would start a sign-in of its own and
    // the entry made by the test could be refused with IllegalOperationError.
    manager->connectsAutomatically = false;
    // The three handlers write to one list, so a test can check the order of different events as
    // well as their number. They hold this pointer, so a Fixture has to stay where it was built.
    manager->onConnected.Add([this] { events.push_back("connected"); });
    manager->onAreaServerChanged.Add([this] { events.push_back("area"); });
    manager->onDisconnected.Add([this] { events.push_back("disconnected"); });
  }

  ~Fixture() {
    std::filesystem::remove(caFile);
    std::filesystem::remove_all(cacheFolder);
  }

  // Returns the live settings entry, not a copy. A change affects later sign-ins, so tests make it
  // before they call the entry point.
  Util::HostSettings::GameServerHostEntry& LoginHost() {
    return Util::HostSettings::Singleton()->Current().overridableSettings.gameServerHost;
  }

  // Registers the world's local account with the server, under the name it signs in with.
  void RegisterLocalAccount() { ConnectTesting::RegisterLocalAccount(*server, world, kUid); }

  void Frame() { ConnectTesting::Frame(world); }
  // Returns false when the real-time limit runs out, so callers wrap it in ASSERT_TRUE. The
  // condition may have side effects; some tests use it to sample the state or to tick the server
  // between frames.
  bool StepUntil(const std::function<bool()>& done) {
    return ConnectTesting::StepUntil(world, done, kRealTimeLimit);
  }
  // Gives something unwanted the chance to happen before a test checks that it did not. Thirty
  // frames are half a second of game time.
  void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }
  // An empty result means the wait ran out, which no response can be confused with. Comparing with
  // Results::Success() compares pointers: it works because the manager hands out shared result
  // objects, and an empty result compares unequal.
  std::optional<Response> Wait(const Util::Future<Response>& future) {
    if (!StepUntil([&] { return future.IsComplete(); })) return std::nullopt;
    return future.Result();
  }
  // Signs in with the local account and waits for the outcome.
  std::optional<Response> SignIn() { return Wait(manager->ConnectWithLocalAccountAsFuture()); }

  // Lists the API commands in the order the recorder holds them, since the start or the last
  // Clear(). Tests compare the complete list, so one extra, missing or moved request fails them.
  std::vector<std::int16_t> ApiCommands() const {
    std::vector<std::int16_t> commands;
    for (const auto& record : server->recorder().Requests(Role::Api)) {
      commands.push_back(record.command);
    }
    return commands;
  }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  bool Logged(LogLevel level, std::string_view text) { return world.Log().Contains(level, text); }

  // The process id keeps test processes that run at the same time apart. Fixtures within one
  // process share the path, so they have to live one after another, as they do here.
  std::filesystem::path caFile =
      std::filesystem::temp_directory_path() / ("zuq-connect-ca-" + std::to_string(getpid()));
  std::filesystem::path cacheFolder =
      std::filesystem::temp_directory_path() / ("zuq-connect-cache-" + std::to_string(getpid()));
  Zuq::Engine::World world;
  std::unique_ptr<VenueServer> server;
  ZuqgNetworkClient::NetworkClient* client = nullptr;
  ConnectionManager* manager = nullptr;
  std::vector<std::string> events;
};

// ---- Happy path ----

TEST(ConnectionManagerTest, LocalAccountReachesARoomPlainAndOverTls) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "tls" : "plain");
    Fixture f(tls);
    f.RegisterLocalAccount();
    std::vector<State> states;
    f.manager->onConnected.Add([&] { states.push_back(f.manager->ConnectingState()); });
    const auto future = f.manager->ConnectWithLocalAccountAsFuture();
    EXPECT_GE(f.manager->ConnectingState(), State::Authenticating);  // left Idle inside the call
    State highest = State::Idle;
    bool onlyRose = true;
    // The state is sampled between frames, so a step that begins and ends within one frame goes
    // unseen. What this proves is that the state never falls back on the way up, which relies on
    // the numeric order of ConnectingState.
    ASSERT_TRUE(f.StepUntil([&] {
      const State now = f.manager->ConnectingState();
      onlyRose = onlyRose && now >= highest;
      highest = std::max(highest, now);
      return future.IsComplete();
    }));
    EXPECT_TRUE(onlyRose);
    EXPECT_EQ(future.Result(), Results::Success());
    EXPECT_EQ(f.manager->ConnectingState(), State::Success);
    // The area server is announced before the connection, so a listener of onConnected can already
    // read CurrentAreaServerInfo.
    EXPECT_EQ(f.events, (std::vector<std::string>{"area", "connected"}));

    const auto logins = f.server->recorder().Requests(Role::Login);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].command, 5);
    EXPECT_TRUE(Contains(logins[0].body, "JP"));
    EXPECT_TRUE(Contains(logins[0].body, "ja"));
    EXPECT_EQ(logins[1].command, 4);
    // The local account holds every granted item, so its start-up badges go too (0x1008).
    EXPECT_EQ(f.ApiCommands(),
              (std::vector<std::int16_t>{0x0001, 0x0007, 0x1004, 0x1007, 0x100A, 0x1008, 0x0003}));
    // The sign-in sends an action record of its own, with action 0 and an empty remark. Tests that
    // count 0x1004 requests have to allow for it.
    A::RecordActionRequest login;
    login.Uid = kUid;
    login.ActionId = 0;
    login.Remark = A::String300("");
    login.EnablesTracking = true;
    EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1004)[0].body, BodyOf(login));
    A::AddMyBadgeRequest badges;
    // The card starts without badges, so the bits that were sent and the mask that results are the
    // same value. On a card that already had badges the two could differ.
    badges.BadgesBitMask = f.manager->BadgesBitMask();
    EXPECT_NE(badges.BadgesBitMask, 0);
    EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1008)[0].body, BodyOf(badges));

    ASSERT_TRUE(f.manager->CurrentAreaServerInfo());
    EXPECT_EQ(f.manager->CurrentAreaServerInfo()->AreaType, A::AreaTypeEnum::NormalArea);
    EXPECT_EQ(f.manager->CurrentAreaId(), 1);
    EXPECT_FALSE(f.manager->PreviousAreaServerInfo());
    EXPECT_EQ(f.manager->BasicInformation2().DisplayName.Str(),
              f.manager->UserInformation()->PlayerName());
    EXPECT_TRUE(f.manager->Attempt().ended);
    EXPECT_EQ(f.manager->Attempt().highestState, State::Success);
    EXPECT_EQ(Zuq::Engine::Localization::Of(f.world).SelectedLocale()->code, "ja");
  }
}

TEST(ConnectionManagerTest, TheFirstFrameSignsInWithTheLocalAccountWhenAsked) {
  Fixture f;
  f.manager->connectsAutomatically = true;  // before its first frame
  f.RegisterLocalAccount();
  // The sign-in was started by the frame, so there is no future to wait on and the state is
  // watched instead. The single login request below shows that later frames did not start another.
  ASSERT_TRUE(f.StepUntil([&] { return f.manager->ConnectingState() == State::Success; }));
  EXPECT_EQ(f.server->recorder().Requests(Role::Login, 5).size(), 1u);
}

TEST(ConnectionManagerTest, ANegativeDefaultAreaLetsTheServerChoose) {
  Fixture f(false, -1);
  f.RegisterLocalAccount();
  ASSERT_EQ(f.SignIn(), Results::Success());
  // A negative area id replaces the lobby request 0x0003 with 0x0006, which leaves the choice to
  // the server. It picks its default_area, hence area 1 below.
  EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x0006).size(), 1u);
  EXPECT_TRUE(f.server->recorder().Requests(Role::Api, 0x0003).empty());
  EXPECT_EQ(f.manager->CurrentAreaId(), 1);
}

// Every log line starts with the local time; the known texts are kept exactly.
TEST(ConnectionManagerTest, LogLinesStartWithTheLocalTime) {
  Fixture f;
  // Resuming with nothing suspended is the quickest way to get a log line, as it needs no
  // connection. It also must not take the counter below 0, which the last check covers.
  f.manager->ResumeDisconnectionHandling();
  const auto entries = f.world.Log().Entries();
  ASSERT_FALSE(entries.empty());
  const std::string& line = entries.back().text;
  // The tag "[HH:mm:ss.fff]" takes 14 characters, with its closing bracket at index 13, so
  // substr(13) starts at that bracket. With at least 15 characters the indexing below stays in
  // range.
  ASSERT_GE(line.size(), 15u);
  EXPECT_EQ(line[0], '[');
  EXPECT_EQ(line[3], ':');
  EXPECT_EQ(line[6], ':');
  EXPECT_EQ(line[9], '.');
  EXPECT_EQ(line.substr(13), "] 切断ハンドリングは抑制されていません。");
  EXPECT_EQ(f.manager->DisconnectionHandlingSuspensionCounter(), 0);
}

// ---- First sign-in ----

TEST(ConnectionManagerTest, AFirstSignInRegistersTheBuiltRecordsBeforeEnteringTheRoom) {
  Fixture f;
  f.RegisterLocalAccount();
  // Status 1003 means "no record yet" to the sequence: it goes on and registers one, with 0x1006
  // for the appearance and 0x1009 for the card. Another status on the same command, such as 5 in
  // EachFailureEndsFailedWithItsCode, ends the attempt.
  f.server->Script(Role::Api, 0x1007, Reply{.status = 1003});
  f.server->Script(Role::Api, 0x1001, Reply{.status = 1003});
  f.server->Script(Role::Api, 0x100A, Reply{.status = 1003});
  ASSERT_EQ(f.SignIn(), Results::Success());
  EXPECT_EQ(f.ApiCommands(), (std::vector<std::int16_t>{0x0001, 0x0007, 0x1004, 0x1007, 0x1001,
                                                        0x1006, 0x100A, 0x1009, 0x1008, 0x0003}));
  const auto built = f.manager->UserInformation()->ToBasicInformation2();
  EXPECT_EQ(built.Physique, 128);
  A::UpdateMyBasicInformation2Request registered;
  registered.Info = built;
  EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1006)[0].body, BodyOf(registered));
  EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1009)[0].body,
            std::vector<std::uint8_t>(37, 0));
}

TEST(ConnectionManagerTest, AKeptRecordWithTheSameNameAndStatusIsNotRegisteredAgain) {
  Fixture f;
  f.RegisterLocalAccount();
  ASSERT_EQ(f.SignIn(), Results::Success());
  f.server->recorder().Clear();
  // Switching to the region already in use still signs in again, which makes it a handy second
  // sign-in with the records kept by the server. The recorder was cleared just before, so the
  // counts below belong to this one alone.
  ASSERT_EQ(f.Wait(f.manager->SwitchServerAsFuture("JP")), Results::Success());
  EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1006).size(), 0u);
  // The badges the first sign-in added are on the card now.
  EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1008).size(), 0u);
}

// ---- Sign-in by token ----

TEST(ConnectionManagerTest, ATokenReachesARoomPlainAndOverTls) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "tls" : "plain");
    Fixture f(tls);
    // Starts from the other locale, so that "ja" in the login request and as the selected locale
    // at the end can come only from the sign-in and not from the Fixture's own selection.
    Zuq::Engine::Localization::Of(f.world).SelectLocale("en");
    const auto future =
        f.manager->ConnectWithTokenAsFuture(EncodedToken(), Auth::Token::AcquirerType::WebView);
    // The state changes inside the call itself, before any frame runs. That is what makes a second
    // entry in the same frame be refused.
    EXPECT_EQ(f.manager->ConnectingState(), State::Authenticating);
    State highest = State::Idle;
    bool onlyRose = true;
    ASSERT_TRUE(f.StepUntil([&] {
      const State now = f.manager->ConnectingState();
      onlyRose = onlyRose && now >= highest;
      highest = std::max(highest, now);
      return future.IsComplete();
    }));
    EXPECT_EQ(future.Result(), Results::Success());
    EXPECT_TRUE(onlyRose);
    EXPECT_EQ(f.manager->ConnectingState(), State::Success);
    EXPECT_EQ(f.events, (std::vector<std::string>{"area", "connected"}));
    EXPECT_EQ(f.server->recorder().Requests(Role::Web).size(), 1u);
    const auto logins = f.server->recorder().Requests(Role::Login);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].command, 5);
    EXPECT_TRUE(Contains(logins[0].body, "JP"));
    EXPECT_TRUE(Contains(logins[0].body, "ja"));
    EXPECT_EQ(logins[1].command, 4);
    // Unlike the local account, this user record grants no badge, so 0x1008 is missing from the
    // list.
    EXPECT_EQ(f.ApiCommands(),
              (std::vector<std::int16_t>{0x0001, 0x0007, 0x1004, 0x1007, 0x100A, 0x0003}));
    A::RecordActionRequest login;
    login.Uid = kTokenUid;
    login.ActionId = 0;
    login.Remark = A::String300("");
    login.EnablesTracking = true;
    EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1004)[0].body, BodyOf(login));
    ASSERT_TRUE(f.manager->CurrentAreaServerInfo());
    EXPECT_EQ(f.manager->CurrentAreaServerInfo()->AreaType, A::AreaTypeEnum::NormalArea);
    EXPECT_EQ(f.manager->CurrentAreaId(), 1);
    EXPECT_EQ(Zuq::Engine::Localization::Of(f.world).SelectedLocale()->code, "ja");
    // The user-token hook of the foundation reads the account's web token from here.
    auto* source = Util::FindHook<Util::IConnectionSource>(f.world);
    ASSERT_EQ(source, f.manager);
    EXPECT_EQ(source->KavuToken(), "kavu-secret");
    // Runs after the complete sign-in so that it covers each line logged on the way. The match is
    // on bare substrings: a log text that happens to contain "t1" fails too, so new messages have
    // to avoid it.
    for (const auto& entry : f.world.Log().Entries()) {
      for (std::string_view secret : {"t1", "0123456789abcdef", "fedcba9876543210", "kavu"}) {
        EXPECT_EQ(entry.text.find(secret), std::string::npos) << entry.text;
      }
    }
  }
}

TEST(ConnectionManagerTest, AFirstSignInWithTheBadgeItemAddsTheBadge) {
  Fixture f;
  auto record = Auth::Testing::BaseRecord();
  // This one item turns into badge bit 0x10000. The card is empty, so the bit sent, the resulting
  // mask and the "add" value in the log are all the same, with 0x0 as the current mask.
  record["Items"] = {"ruza_2023Badge"};
  f.server->SetWebRecord("t1", record.dump());
  f.server->Script(Role::Api, 0x1007, Reply{.status = 1003});
  f.server->Script(Role::Api, 0x1001, Reply{.status = 1003});
  f.server->Script(Role::Api, 0x100A, Reply{.status = 1003});
  EXPECT_EQ(f.Wait(f.manager->ConnectWithTokenAsFuture(EncodedToken(),
                                                       Auth::Token::AcquirerType::Browser)),
            Results::Success());
  EXPECT_EQ(f.ApiCommands(), (std::vector<std::int16_t>{0x0001, 0x0007, 0x1004, 0x1007, 0x1001,
                                                        0x1006, 0x100A, 0x1009, 0x1008, 0x0003}));
  const auto built = f.manager->UserInformation()->ToBasicInformation2();
  EXPECT_EQ(built.Physique, 128);
  EXPECT_EQ(built.DisplayName.Str(), "Tester");
  A::UpdateMyBasicInformation2Request registered;
  registered.Info = built;
  EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1006)[0].body, BodyOf(registered));
  EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1009)[0].body,
            std::vector<std::uint8_t>(37, 0));
  A::AddMyBadgeRequest badge;
  badge.BadgesBitMask = 0x10000;
  EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1008)[0].body, BodyOf(badge));
  EXPECT_EQ(f.manager->BadgesBitMask(), 0x10000);
  EXPECT_TRUE(f.Logged(LogLevel::Info, "ProfileCardBadge(add:0x10000,current:0x0) の登録中……"));
}

TEST(ConnectionManagerTest, TokenFailuresEndBeforeTheLogin) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> arrange;
    std::string token;
    std::string code;
    // Number of web requests expected. A token that cannot be read fails before any fetch (0, code
    // 00102); a readable one whose account is refused or unknown fails after it (1, code 00103).
    std::size_t fetches;
  };
  for (const Case& c : {
           Case{"not Base64", {}, "not base64 !", "0-0002-00102", 0},
           Case{"no iv",
                {},
                Zuq::Comm::Base64::Encode(std::vector<std::uint8_t>{'{', '}'}),
                "0-0002-00102",
                0},
           Case{"account refused",
                [](Fixture& f) { f.server->Script(Role::Web, 0, Reply{.status = 403}); },
                EncodedToken(), "0-0002-00103", 1},
           Case{"unknown token", {}, EncodedToken("t9"), "0-0002-00103", 1},
       }) {
    SCOPED_TRACE(c.name);
    Fixture f;
    if (c.arrange) c.arrange(f);
    const auto result =
        f.Wait(f.manager->ConnectWithTokenAsFuture(c.token, Auth::Token::AcquirerType::WebView));
    ASSERT_TRUE(result);
    EXPECT_EQ(Code(*result), c.code);
    EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
    EXPECT_EQ(f.server->recorder().Requests(Role::Web).size(), c.fetches);
    EXPECT_TRUE(f.server->recorder().Requests(Role::Login).empty());
    EXPECT_FALSE(f.manager->UserInformation());
    // The counter must be back at 0 after a failed attempt. Left higher, it would hold back the
    // disconnection events of later connections.
    EXPECT_EQ(f.manager->DisconnectionHandlingSuspensionCounter(), 0);
  }
}

// ---- Failures ----

// A port nothing listens on: one a server had and gave back.
std::uint16_t ClosedPort() {
  VenueServer gone(DefaultServerOptions(false));
  const std::uint16_t port = gone.port(Role::Login);
  gone.Stop();
  return port;
}

TEST(ConnectionManagerTest, EachFailureEndsFailedWithItsCode) {
  // Each case runs arrange, then enter, then the shared checks, then check. An empty arrange or
  // check is skipped; enter is required, and lets a case use an entry point other than the local
  // account.
  struct Case {
    const char* name;
    std::function<void(Fixture&)> arrange;
    std::function<Util::Future<Response>(Fixture&)> enter;
    std::string code;
    std::function<void(Fixture&)> check;
  };
  const auto local = [](Fixture& f) { return f.manager->ConnectWithLocalAccountAsFuture(); };
  const auto scripted = [](Role role, std::int16_t command, Reply reply) {
    // Captures by value because the returned function runs long after the parameters of scripted
    // are gone. The account is registered first so that the login passes and the scripted reply is
    // what stops the attempt.
    return [=](Fixture& f) {
      f.RegisterLocalAccount();
      f.server->Script(role, command, reply);
    };
  };
  const std::vector<Case> cases = {
      {"unknown account", {}, local, "1-0005-00503", {}},
      {"nothing listening",
       [](Fixture& f) { f.LoginHost().port = ClosedPort(); },
       local,
       "1-0000-00001",
       {}},
      {"version refused",
       scripted(Role::Api, 0x0007, Reply{.status = 1}),
       local,
       "2-0007-00001",
       {}},
      {"gate false",
       [](Fixture& f) {
         f.RegisterLocalAccount();
         // A bundle to download, and no window to ask the user with: the gate answers false.
         auto& catalog = Zuq::Engine::BundleCatalog::Of(f.world);
         std::filesystem::create_directories(f.cacheFolder);
         catalog.SetCacheFolder(f.cacheFolder);
         // Adds a bundle that the new cache folder does not hold, so there is something to
         // download and a question to put to the user.
         catalog.AddKey("Essentials", {{"b1", "h1", 1000, "https://localhost:1/b1"}});
       },
       local, "0-0002-00105",
       [](Fixture& f) {
         EXPECT_TRUE(f.Logged(LogLevel::Error, "外部リソースが取得できませんでした"));
         // The live state is already Failed here. The attempt's own mark still tells how far it
         // got.
         EXPECT_EQ(f.manager->Attempt().highestState, State::EnsuringExternalResources);
       }},
      {"appearance record refused",
       scripted(Role::Api, 0x1007, Reply{.status = 5}),
       local,
       "2-1007-00005",
       {}},
      {"lobby refused", scripted(Role::Api, 0x0003, Reply{.status = 1}), local, "2-0003-00001", {}},
      {"real-time hello refused",
       scripted(Role::Realtime, 1, Reply{.status = 1}),
       local,
       "3-0001-00001",
       {}},
      {"reconnect without user information",
       [](Fixture& f) {
         // Reconnecting is accepted only from Idle or Failed, so this case signs in, loses the
         // user information and then waits for a drop to bring the state to Idle. Without the drop
         // the answer would be IllegalOperationError instead.
         f.RegisterLocalAccount();
         ASSERT_EQ(f.SignIn(), Results::Success());
         f.manager->DeleteUserInformation();
         ASSERT_TRUE(f.server->CloseClient(Role::Realtime, kUid));
         ASSERT_TRUE(f.StepUntil([&] { return f.manager->ConnectingState() == State::Idle; }));
         // The first sign-in raised "connected", while the shared checks expect none from the
         // failing entry.
         f.events.clear();
       },
       [](Fixture& f) { return f.manager->ReconnectAsFuture(); },
       "0-0002-00103",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    if (c.arrange) c.arrange(f);
    const auto result = f.Wait(c.enter(f));
    ASSERT_TRUE(result);
    EXPECT_EQ(Code(*result), c.code);
    EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
    EXPECT_TRUE(f.manager->Attempt().ended);
    EXPECT_EQ(f.Count("connected"), 0);
    if (c.check) c.check(f);
  }
}

TEST(ConnectionManagerTest, AVersionAboveOursStopsBeforeTheLoginRecord) {
  // The server accepts the version request here, and the client itself then stops because the
  // version reported is above its own. So the code is a client result, unlike "2-0007-00001" in
  // the "version refused" case, where the server's status is passed on.
  Fixture f(false, 1,
            [](ServerOptions& o) { o.version = {0, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX}; });
  f.RegisterLocalAccount();
  const auto result = f.SignIn();
  ASSERT_TRUE(result);
  EXPECT_EQ(Code(*result), "0-0002-00104");
  EXPECT_EQ(*result, Results::UpdateRequiredError());
  EXPECT_EQ(f.ApiCommands(), (std::vector<std::int16_t>{0x0001, 0x0007}));
  EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
}

TEST(ConnectionManagerTest, AnEntryWhileAnAttemptRunsIsRefusedAndTheAttemptGoesOn) {
  Fixture f;
  f.RegisterLocalAccount();
  // Holds the answer until ReleaseHeld, which parks the attempt in LoggingIn for as long as the
  // test needs.
  f.server->Script(Role::Api, 0x0007, Reply{.fault = Fault::Hold});
  const auto held = f.manager->ConnectWithLocalAccountAsFuture();
  ASSERT_TRUE(
      f.StepUntil([&] { return f.server->recorder().Requests(Role::Api, 0x0007).size() == 1; }));
  f.StepFrames(5);
  EXPECT_EQ(f.manager->ConnectingState(), State::LoggingIn);
  // The refusals are complete without a frame being run, and the state checked after the loop
  // shows that they did not disturb the attempt under way.
  for (auto refused :
       {f.manager->ConnectWithTokenAsFuture("e30=", Auth::Token::AcquirerType::Browser),
        f.manager->ReconnectAsFuture(), f.manager->ConnectWithLocalAccountAsFuture()}) {
    ASSERT_TRUE(refused.IsComplete());
    EXPECT_EQ(Code(refused.Result()), "0-0002-00106");
  }
  EXPECT_EQ(f.manager->ConnectingState(), State::LoggingIn);
  f.server->ReleaseHeld();
  EXPECT_EQ(f.Wait(held), Results::Success());
}

TEST(ConnectionManagerTest, TheLocalAccountReachesOnlyALoopbackLoginHost) {
  Fixture f;
  f.LoginHost().address = "10.0.0.1";
  const auto refused = f.SignIn();
  ASSERT_TRUE(refused);
  EXPECT_EQ(Code(*refused), "0-0002-00103");
  EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
  // The refusal comes before any connection is opened, so the account need not be registered yet.
  // The manager is left in Failed, from which the second sign-in below is allowed.
  EXPECT_EQ(f.server->stats().connections_accepted, 0u);

  f.LoginHost().address = "127.0.0.1";
  f.RegisterLocalAccount();
  EXPECT_EQ(f.SignIn(), Results::Success());
}

// ---- Drops ----

TEST(ConnectionManagerTest, ADropDuringTheSequenceEndsFailedAndStaysFailed) {
  Fixture f;
  f.RegisterLocalAccount();
  f.server->Script(Role::Api, 0x1007, Reply{.fault = Fault::Close});
  f.manager->SuspendDisconnectionHandling();  // as the start-up flow does
  const auto result = f.SignIn();
  ASSERT_TRUE(result);
  // This is the result of the request that was cut off, not DisconnectedError. The drop has
  // therefore not been answered for, and its event remains owed until the resume below.
  EXPECT_EQ(Code(*result), "0-0000-00000");
  EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
  f.StepFrames(30);  // the drop's shutdown has ended by now
  EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
  EXPECT_EQ(f.Count("disconnected"), 0);
  f.manager->ResumeDisconnectionHandling();
  EXPECT_EQ(f.Count("disconnected"), 1);
  // A drop after Success leads to Idle. One that ends an attempt must leave Failed in place, even
  // once its shutdown has finished.
  EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
}

// A new entry right after an attempt a drop failed (its shutdown may still run: the entry then
// waits for it) reaches Success; the drop stays owed to the flow, not to the new attempt.
TEST(ConnectionManagerTest, AnEntryRightAfterADropSucceedsAndTheDropStaysOwed) {
  Fixture f;
  f.RegisterLocalAccount();
  f.server->Script(Role::Api, 0x1007, Reply{.fault = Fault::Close});
  f.manager->SuspendDisconnectionHandling();
  auto first = f.manager->ConnectWithLocalAccountAsFuture();
  ASSERT_TRUE(f.StepUntil([&] { return first.IsComplete(); }));
  EXPECT_EQ(Code(first.Result()), "0-0000-00000");
  const auto again = f.manager->ConnectWithLocalAccountAsFuture();
  // A refused entry would be complete already, so this shows that the new attempt was taken.
  EXPECT_FALSE(again.IsComplete());
  EXPECT_EQ(f.Wait(again), Results::Success());
  EXPECT_EQ(f.manager->ConnectingState(), State::Success);
  f.manager->ResumeDisconnectionHandling();
  // The event belongs to the first attempt's drop, yet it is raised while the second connection
  // stands. A listener cannot take it as proof that the current connection is gone.
  EXPECT_EQ(f.Count("disconnected"), 1);
  EXPECT_EQ(f.Count("connected"), 1);
}

// The room is entered, but the real-time link is lost before the sequence sees it: the attempt
// reports the drop itself (DisconnectedError), and no event follows for it.
TEST(ConnectionManagerTest, ARoomEnteredWhileADropIsPendingGivesDisconnectedError) {
  Fixture f;
  f.RegisterLocalAccount();
  // The hello is answered and the link closed straight after, so success and drop are both waiting
  // when the next frame runs.
  f.server->Script(Role::Realtime, 1, Reply{.fault = Fault::CloseAfterAnswer});
  f.manager->SuspendDisconnectionHandling();
  const auto future = f.manager->ConnectWithLocalAccountAsFuture();
  ASSERT_TRUE(f.StepUntil([&] { return f.manager->ConnectingState() == State::EnteringRoom; }));
  // No frame runs until the room's answer and the drop are both queued for the main thread.
  ASSERT_TRUE(f.server->recorder().WaitForEvent(Role::Realtime, EventKind::Closed, kRealTimeLimit));
  // The server has recorded the close, but the client's network thread needs a moment of real time
  // to notice it and queue the drop.
  std::this_thread::sleep_for(50ms);
  const auto result = f.Wait(future);
  ASSERT_TRUE(result);
  EXPECT_EQ(Code(*result), "0-0002-00101");
  EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
  f.StepFrames(30);
  EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
  EXPECT_FALSE(f.manager->HasReached(State::Success));
  f.manager->ResumeDisconnectionHandling();
  // The area was announced before the attempt failed, so "area" stands alone. No "disconnected"
  // follows the resume, because the attempt's own result already told the caller of the drop.
  EXPECT_EQ(f.events, (std::vector<std::string>{"area"}));
}

TEST(ConnectionManagerTest, ARealTimeDropAfterSuccessIsOwedToTheLastResume) {
  Fixture f;
  f.RegisterLocalAccount();
  f.manager->SuspendDisconnectionHandling();
  ASSERT_EQ(f.SignIn(), Results::Success());
  EXPECT_EQ(f.events, (std::vector<std::string>{"area", "connected"}));
  ASSERT_TRUE(f.server->CloseClient(Role::Realtime, kUid));
  ASSERT_TRUE(f.StepUntil([&] { return f.manager->ConnectingState() == State::Idle; }));
  f.StepFrames(10);
  EXPECT_EQ(f.Count("disconnected"), 0);
  // The way up is still marked, so a waiter on it is not held by the drop's Idle.
  EXPECT_TRUE(f.manager->HasReached(State::EnsuringExternalResources));
  EXPECT_TRUE(f.manager->HasReached(State::Success));
  EXPECT_FALSE(f.manager->HasReached(State::Failed));
  f.manager->ResumeDisconnectionHandling();
  EXPECT_EQ(f.Count("disconnected"), 1);
  // The counter is already 0, so this call logs the error and raises nothing: an owed event is
  // delivered once and then forgotten.
  f.manager->ResumeDisconnectionHandling();
  EXPECT_EQ(f.Count("disconnected"), 1);
  EXPECT_TRUE(f.Logged(LogLevel::Error, "切断ハンドリングは抑制されていません。"));

  // The next attempt starts its own marks.
  f.server->Script(Role::Api, 0x0007, Reply{.fault = Fault::Hold});
  const auto next = f.manager->ReconnectAsFuture();
  EXPECT_FALSE(f.manager->HasReached(State::EnsuringExternalResources));
  // The first of the two requests came from the earlier sign-in, the second from the reconnect now
  // held.
  ASSERT_TRUE(
      f.StepUntil([&] { return f.server->recorder().Requests(Role::Api, 0x0007).size() == 2; }));
  f.server->ReleaseHeld();
  EXPECT_EQ(f.Wait(next), Results::Success());
}

TEST(ConnectionManagerTest, AVersionNoticeInTheWorldShutsDownOnceAndRaisesOneEvent) {
  Fixture f;
  f.RegisterLocalAccount();
  ASSERT_EQ(f.SignIn(), Results::Success());
  // Counts both connections' drops beside the manager's own handling. Notice and drops give three
  // triggers, but one shutdown and one event may come of them.
  int drops = 0;
  f.client->OnNrtDisconnected.Subscribe([&] { ++drops; });
  f.client->OnRtDisconnected.Subscribe([&] { ++drops; });
  ASSERT_TRUE(f.server->PushIdNotification(kUid, 10, 0));
  ASSERT_TRUE(f.StepUntil([&] { return f.manager->ConnectingState() == State::HalfDisconnected; }));
  ASSERT_TRUE(f.StepUntil([&] { return f.manager->ConnectingState() == State::Idle; }));
  f.StepFrames(20);
  EXPECT_EQ(drops, 2);  // both connections' drops, absorbed while the shutdown ran
  EXPECT_EQ(f.Count("disconnected"), 1);
  EXPECT_EQ(f.manager->ConnectingState(), State::Idle);
  EXPECT_EQ(f.server->recorder().Count(Role::Api, EventKind::Closed), 1u);
  EXPECT_TRUE(f.Logged(LogLevel::Info, "バージョンアップ要求の通知を受信しました。"));
  EXPECT_TRUE(f.Logged(LogLevel::Warning, "NRT から切断されました。"));
}

// ---- End step ----

TEST(ConnectionManagerTest, TheEndStepRunsWhenTheAttemptIsStoppedOrThrows) {
  {
    SCOPED_TRACE("stopped");
    Fixture f;
    f.RegisterLocalAccount();
    // The request is never answered, so the attempt is sure to be still running when it is
    // disposed of.
    f.server->Script(Role::Api, 0x0007, Reply{.fault = Fault::NoAnswer});
    auto future = f.manager->ConnectWithLocalAccountAsFuture();
    ASSERT_TRUE(
        f.StepUntil([&] { return f.server->recorder().Requests(Role::Api, 0x0007).size() == 1; }));
    // Disposing has to settle the future at once, without a frame. The end step supplies the
    // missing result, sets Failed and gives back the attempt's suspension, so nobody is left
    // waiting.
    future.Dispose();
    ASSERT_TRUE(future.IsComplete());
    EXPECT_EQ(future.Result(), Results::ConnectUnknownError());
    EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
    EXPECT_EQ(f.manager->DisconnectionHandlingSuspensionCounter(), 0);
    EXPECT_TRUE(f.Logged(LogLevel::Error, "Future に結果が代入されないまま完了しました"));
    EXPECT_TRUE(f.manager->Attempt().ended);
  }
  {
    SCOPED_TRACE("thrown");
    Fixture f;
    f.RegisterLocalAccount();
    // A version text of the wrong form makes the version check throw inside the sequence.
    Zuq::Engine::Application::Of(f.world).version = "not a version";
    const auto result = f.SignIn();
    ASSERT_TRUE(result);
    EXPECT_EQ(Code(*result), "0-0002-00100");
    EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
    EXPECT_EQ(f.manager->DisconnectionHandlingSuspensionCounter(), 0);
    // A new attempt may start after either.
    Zuq::Engine::Application::Of(f.world).version = "1.0.0";
    EXPECT_EQ(f.SignIn(), Results::Success());
  }
}

TEST(ConnectionManagerTest, BadgeBitsJoinTheMaskOnlyWhenTheServerTookThem) {
  Fixture f;
  f.RegisterLocalAccount();
  ASSERT_EQ(f.SignIn(), Results::Success());
  const std::int32_t before = f.manager->BadgesBitMask();
  // The scripted status applies to one request. The same call repeated below gets the server's
  // normal answer, which lets one test cover both outcomes.
  f.server->Script(Role::Api, 0x1008, Reply{.status = 1});
  const auto refused = f.manager->AddMyBadgeAsFutureWrapper(0x40000000);
  ASSERT_TRUE(f.StepUntil([&] { return refused->IsComplete(); }));
  EXPECT_EQ(refused->ResultStatus(), 1);
  EXPECT_EQ(f.manager->BadgesBitMask(), before);
  const auto taken = f.manager->AddMyBadgeAsFutureWrapper(0x40000000);
  ASSERT_TRUE(f.StepUntil([&] { return taken->IsComplete(); }));
  EXPECT_EQ(f.manager->BadgesBitMask(), before | 0x40000000);
}

// ---- Area switch ----

TEST(ConnectionManagerTest, AreaSwitchOutcomes) {
  {
    SCOPED_TRACE("outside Success");
    Fixture f;
    const auto refused = f.manager->SwitchAreaServerAsFuture(2, A::AreaTypeEnum::NormalArea);
    ASSERT_TRUE(refused.IsComplete());
    EXPECT_EQ(Code(refused.Result()), "0-0002-00106");
    EXPECT_EQ(f.server->stats().connections_accepted, 0u);
  }
  {
    SCOPED_TRACE("sent back");
    Fixture f;
    f.RegisterLocalAccount();
    ASSERT_EQ(f.SignIn(), Results::Success());
    // The server refuses the switch, but the caller gets the client code "0-0002-00201" because
    // the user is back in the old area. Area, event count and Success state are as before the
    // call.
    f.server->Script(Role::Api, 0x0008, Reply{.status = 1});
    const auto result = f.Wait(f.manager->SwitchAreaServerAsFuture(2, A::AreaTypeEnum::NormalArea));
    ASSERT_TRUE(result);
    EXPECT_EQ(Code(*result), "0-0002-00201");
    EXPECT_EQ(f.manager->CurrentAreaId(), 1);
    EXPECT_FALSE(f.manager->PreviousAreaServerInfo());
    EXPECT_EQ(f.Count("area"), 1);
    EXPECT_EQ(f.manager->ConnectingState(), State::Success);
  }
  {
    SCOPED_TRACE("lock never clears");
    Fixture f;
    f.RegisterLocalAccount();
    ASSERT_EQ(f.SignIn(), Results::Success());
    const double start = f.world.Time().Seconds();
    const auto result = f.Wait(f.manager->SwitchAreaServerAsFuture(2, A::AreaTypeEnum::NormalArea));
    ASSERT_TRUE(result);
    EXPECT_EQ(Code(*result), "0-0002-00202");
    // Measured in game time: with no real-time frame arriving, the switch must wait the full
    // timeout before it gives up with 00202. The area shown to the rest of the program stays 1.
    EXPECT_GE(f.world.Time().Seconds() - start, ConnectionManager::RtStateWaitingTimeout);
    EXPECT_EQ(f.manager->CurrentAreaId(), 1);
    EXPECT_EQ(f.Count("area"), 1);
  }
  {
    SCOPED_TRACE("lock clears after 3 s");
    Fixture f;
    f.RegisterLocalAccount();
    ASSERT_EQ(f.SignIn(), Results::Success());
    const double start = f.world.Time().Seconds();
    const auto future = f.manager->SwitchAreaServerAsFuture(2, A::AreaTypeEnum::NormalArea);
    // Three seconds are 180 frames, well inside the 10 s timeout, so the switch must still be
    // waiting.
    ASSERT_TRUE(f.StepUntil([&] { return f.world.Time().Seconds() - start >= 3.0; }));
    EXPECT_FALSE(future.IsComplete());
    ASSERT_TRUE(f.StepUntil([&] {
      f.server->TickNow();  // Running frames
      return future.IsComplete();
    }));
    EXPECT_EQ(future.Result(), Results::Success());
    // Once ticks flow, the switch has less than one second of game time, or 60 frames, to finish.
    // This tells a lock that was cleared from a timeout that ran out.
    EXPECT_LT(f.world.Time().Seconds() - start, 4.0);
    ASSERT_TRUE(f.manager->CurrentAreaServerInfo());
    EXPECT_EQ(f.manager->CurrentAreaId(), 2);
    ASSERT_TRUE(f.manager->PreviousAreaServerInfo());
    EXPECT_EQ(f.manager->PreviousAreaServerInfo()->AreaId, 1);
    EXPECT_EQ(f.manager->PreviousAreaServerInfo()->AreaType, A::AreaTypeEnum::NormalArea);
    EXPECT_EQ(f.Count("area"), 2);
    EXPECT_EQ(f.manager->ConnectingState(), State::Success);
  }
}

// ---- Region switch ----

TEST(ConnectionManagerTest, ARegionSwitchRecordsItWhileConnectedAndSignsInAgain) {
  Fixture f;
  const auto refused = f.manager->SwitchServerAsFuture("US");
  ASSERT_TRUE(refused.IsComplete());
  EXPECT_EQ(Code(refused.Result()), "0-0002-00106");
  EXPECT_EQ(f.manager->DisconnectionHandlingSuspensionCounter(), 0);
  f.RegisterLocalAccount();
  ASSERT_EQ(f.SignIn(), Results::Success());
  f.server->recorder().Clear();
  const auto result = f.Wait(f.manager->SwitchServerAsFuture("US"));
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, Results::Success());
  EXPECT_EQ(f.manager->ConnectingState(), State::Success);
  f.StepFrames(20);
  // The switch closes the old connection on purpose, so listeners must see no disconnection when
  // the new sign-in succeeds.
  EXPECT_EQ(f.Count("disconnected"), 0);
  EXPECT_EQ(f.Count("connected"), 2);

  // Requests and closings come in a single ordered list, so comparing two positions in it compares
  // their order in time.
  const auto all = f.server->recorder().All();
  A::RecordActionRequest changed;
  changed.Uid = kUid;
  changed.ActionId = 20;
  // The remark is matched byte for byte, spaces included, so a change in how the JSON is written
  // fails the search. Region "US" brings the language "en".
  changed.Remark = A::String300(R"({"lang": "en", "region": "US"})");
  changed.EnablesTracking = true;
  const auto record = std::find_if(all.begin(), all.end(), [&](const auto& r) {
    return r.kind == EventKind::Request && r.role == Role::Api && r.command == 0x1004 &&
           r.body == BodyOf(changed);
  });
  const auto closed = std::find_if(all.begin(), all.end(), [](const auto& r) {
    return r.kind == EventKind::Closed && r.role == Role::Api;
  });
  ASSERT_NE(record, all.end());
  ASSERT_NE(closed, all.end());
  // The record must reach the server before the old API connection closes.
  EXPECT_LT(record, closed);
  const auto logins = f.server->recorder().Requests(Role::Login, 5);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_TRUE(Contains(logins[0].body, "US"));
  EXPECT_TRUE(Contains(logins[0].body, "en"));
  EXPECT_EQ(f.manager->UserInformation()->Server().Region, "US");
}

TEST(ConnectionManagerTest, AFailedReconnectOfARegionSwitchRaisesTheDisconnectionOnce) {
  Fixture f;
  f.RegisterLocalAccount();
  ASSERT_EQ(f.SignIn(), Results::Success());
  // Scripted after the first sign-in, so it meets the login of the switch. By then the old
  // connection has been given up.
  f.server->Script(Role::Login, 5, Reply{.status = 503});
  const auto result = f.Wait(f.manager->SwitchServerAsFuture("US"));
  ASSERT_TRUE(result);
  EXPECT_EQ(Code(*result), "1-0005-00503");
  EXPECT_EQ(f.manager->ConnectingState(), State::Failed);
  f.StepFrames(20);
  // Here the user really has lost the connection, so the event held back during the switch is
  // raised, and once only.
  EXPECT_EQ(f.Count("disconnected"), 1);
  EXPECT_EQ(f.manager->DisconnectionHandlingSuspensionCounter(), 0);
}

// ---- Records ----

TEST(ConnectionManagerTest, ActionRecordsAreCutToTheRecordAndNeedASignedInUser) {
  Fixture f;
  // Without user information there is no user id to put in the record. The call logs a warning,
  // sends nothing and opens no connection.
  f.manager->RecordAction(ConnectionManager::ActionId::ChangeWorld, "{\"areaId\": 2}");
  EXPECT_TRUE(f.Logged(LogLevel::Warning,
                       "UserInformation の値が無効のため、行動ログは送信されませんでした"));
  EXPECT_EQ(f.server->stats().connections_accepted, 0u);

  f.RegisterLocalAccount();
  ASSERT_EQ(f.SignIn(), Results::Success());
  // One character over the limit: the log reports 301/300 and the record goes out with the first
  // 300.
  const std::string remark(301, 'r');
  f.manager->RecordAction(ConnectionManager::ActionId::TapSignage, remark);
  EXPECT_TRUE(f.Logged(LogLevel::Warning, "行動ログの文字数が超過しています (301/300)"));
  // Two records are expected because the sign-in sent the first; the one cut here is at index 1.
  ASSERT_TRUE(
      f.StepUntil([&] { return f.server->recorder().Requests(Role::Api, 0x1004).size() == 2; }));
  A::RecordActionRequest cut;
  cut.Uid = kUid;
  cut.ActionId = 10;
  cut.Remark = A::String300(std::string(300, 'r'));
  cut.EnablesTracking = true;
  EXPECT_EQ(f.server->recorder().Requests(Role::Api, 0x1004)[1].body, BodyOf(cut));
}

}  // namespace
