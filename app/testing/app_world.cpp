/*
 * Runs a development venue server, any visiting clients and the whole client inside one test
 * process, and steps the clients from the test's thread. The constructor starts the server first,
 * because its ports and root certificate feed the bundle URLs, the CA file and the host settings.
 * Start then asks for a scene, and Frame moves the visitors' worlds and the client's world forward
 * by the same real time. The waiting helpers, from the window answers to EnterArea, are built on
 * RunUntil, so the worlds stand still between calls.
 */
#include "app/testing/app_world.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "app/startup/scenes.h"
#include "comm/base64.h"
#include "comm/cert_store.h"
#include "engine/localization/localization.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "foundation/settings/host_settings.h"
#include "protocol/responses.h"
#include "startup/auth/test_record.h"
#include "startup/auth/token.h"
#include "startup/connect/connection_manager.h"
#include "startup/connect/testing.h"

namespace Scenes::Testing {

namespace {

using ConnectTesting::kCommonKeyBase64;
using ConnectTesting::kTokenIv;

}  // namespace

nlohmann::json HostsDocument(std::uint16_t webPort, const std::string& loginHost,
                             std::uint16_t loginPort, bool tls) {
  // The web addresses are https whatever `tls` says; the flag reaches only the game server's
  // useSsl. The doubled braces below make arrays of one object, so "entries" and the URL members
  // are lists.
  const std::string host = "localhost:" + std::to_string(webPort);
  const std::string base = "https://" + host;
  return {{"entries",
           {{{"name", "test"},
             {"overridableSettings",
              {{"accountServerHostApi", host},
               {"accountServerHostBrowser", host},
               {"accountServerHostWebView", host},
               {"gameServerHost",
                {{"address", loginHost},
                 {"port", loginPort},
                 {"useSsl", tls},
                 {"defaultAreaId", 1},
                 {"hostDomainFormat", ""}}},
               {"resourceHost", host}}}}}},
          {"loginUrlBrowser", {{{"language", "ja"}, {"url", base + "/login/browser"}}}},
          {"loginUrlWebView", {{{"language", "ja"}, {"url", base + "/login/webview"}}}},
          {"downloadUrl",
           {{"standalone", {{{"language", "ja"}, {"url", "https://store.test/download"}}}}}}};
}

Zuq::DevServer::Account AppWorld::TokenAccount() {
  return ConnectTesting::TokenAccount();
}

std::string AppWorld::EncodedToken(const std::string& text) {
  return ConnectTesting::EncodedToken(text);
}

std::string AppWorld::DeepLink(const std::string& text) {
  return "venue://" + Auth::PercentEncode(EncodedToken(text));
}

// The process id and the clock count in the folder name keep apart test processes running side by
// side and worlds made one after another in one process.
AppWorld::AppWorld(AppWorldOptions options)
    : folder_(std::filesystem::temp_directory_path() /
              ("zuq-app-" + std::to_string(getpid()) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
  Zuq::DevServer::ServerOptions serverOptions;
  serverOptions.record = true;
  serverOptions.record_positions = true;
  serverOptions.tick = std::chrono::milliseconds(50);
  serverOptions.areas = {{1, 100, false}, {2, 100, false}};
  serverOptions.default_area = 1;
  serverOptions.login_tls = serverOptions.api_tls = serverOptions.rt_tls = options.tls;
  serverOptions.web = true;
  // The client's configuration below gets the same constant, still in Base64, so both ends hold
  // one common key.
  serverOptions.common_key = *Zuq::Comm::Base64::Decode(kCommonKeyBase64);
  serverOptions.web_tokens = {{kTokenUid, kToken, kTokenIv, std::nullopt}};
  serverOptions.accounts = {TokenAccount()};
  // The hook sees the defaults above and may replace any of them. The visitors' accounts are added
  // after it, so a hook that assigns a new account list does not lose them.
  if (options.server) options.server(serverOptions);
  for (const auto& visitor : options.visitors) serverOptions.accounts.push_back(visitor);
  server = std::make_unique<Zuq::DevServer::VenueServer>(serverOptions);
  server->SetWebRecord(kToken, Auth::Testing::BaseRecord().dump());
  // Visitors are given no CA file of their own, so with TLS the server's root has to be in the
  // certificate store before they connect.
  if (options.tls) {
    Zuq::Comm::CertStore::Add(Zuq::Comm::ParseCertificateDer(server->pki()->root_der()));
  }
  std::filesystem::create_directories(folder_);
  const auto caFile = folder_ / "root.pem";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path reaches the services. It is written without TLS too, since the web host is
  // addressed by https in either case.
  std::ofstream(caFile) << server->pki()->root_pem();

  for (const auto& account : options.visitors) {
    visitors.push_back(std::make_unique<Visitor>(*server, account, options.tls));
  }
  Zuq::Engine::WorldOptions worldOptions;
  worldOptions.clock = std::make_unique<Zuq::Engine::SystemClock>();
  world = std::make_unique<Zuq::Engine::World>(std::move(worldOptions));
  auto scripted = std::make_unique<Zuq::Engine::ScriptedInputSource>();
  // The pointer is taken before ownership moves into the configuration; `input` only borrows the
  // source.
  input = scripted.get();
  AppConfiguration configuration;
  configuration.caFile = caFile.string();
  configuration.commonKey = kCommonKeyBase64;
  configuration.input = std::move(scripted);
  configuration.bundleCacheFolder = folder_ / "bundles";
  // Bundle URLs given as paths are served by the content host.
  for (auto& [key, bundles] : options.contentCatalog) {
    for (auto& bundle : bundles) {
      if (bundle.url.starts_with("/")) {
        bundle.url =
            "https://localhost:" + std::to_string(server->port(Zuq::DevServer::Role::Web)) +
            bundle.url;
      }
    }
  }
  configuration.contentCatalog = std::move(options.contentCatalog);
  InstallServices(*world, std::move(configuration));

  nlohmann::json hosts = HostsDocument(server->port(Zuq::DevServer::Role::Web), server->host(),
                                       server->port(Zuq::DevServer::Role::Login), options.tls);
  // The hook edits the finished document before it is loaded, so a test can point the client at
  // other hosts or drop members.
  if (options.hosts) options.hosts(hosts);
  world->LoadSettingsAsset<Util::HostSettings>("HostSettings", hosts);
  // Set last, so that the time spent building the server and the worlds is not counted in the
  // first frame.
  lastFrame_ = std::chrono::steady_clock::now();
}

// The world is initialised from a lambda called on the spot, because its options need a clock
// before the world is constructed. `world` must stay declared before `client`, which points to a
// component created in it.
Visitor::Visitor(Zuq::DevServer::VenueServer& server, const Zuq::DevServer::Account& account,
                 bool tls)
    : world([] {
        Zuq::Engine::WorldOptions options;
        options.clock = std::make_unique<Zuq::Engine::SystemClock>();
        return options;
      }()),
      client(&world.CreateObject("Network").AddComponent<ZuqgNetworkClient::NetworkClient>()),
      uid(account.uid) {
  client->ServerAddress = server.host();
  client->ServerPort = server.port(Zuq::DevServer::Role::Login);
  client->UseSsl = tls;
  client->Guid.assign(account.guid.begin(), account.guid.end());
  client->Key.assign(account.key.begin(), account.key.end());
  client->RegionId = "JP";
  client->LanguageId = "ja";
}

// The visitor must be one of `visitors`, because Frame steps no others and the futures would not
// move on. Login and room entry each wait with RunUntil's default of ten seconds, so a call can
// take about twenty. A response is read only after its future is complete.
bool AppWorld::EnterArea(Visitor& visitor, std::int32_t area) {
  const auto login = visitor.client->LoginAsFuture2();
  if (!RunUntil([&] { return login->IsComplete(); }) ||
      !Zuqg::Protocol::ResponseExtensions::IsSuccess(login->Response().Response)) {
    return false;
  }
  const auto room = visitor.client->EnterRoomAsFuture2(area);
  return RunUntil([&] { return room->IsComplete(); }) &&
         Zuqg::Protocol::ResponseExtensions::IsSuccess(room->Response().Response);
}

AppWorld::~AppWorld() {
  // The clients go before the server they talk to, and the folder goes last because the client was
  // given paths in it. Members would otherwise be destroyed only after this body, that is, after
  // the folder. The error code keeps a failed removal from throwing out of the destructor.
  world.reset();
  visitors.clear();
  server.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void AppWorld::Start(const std::string& scene) {
  world->Scenes().LoadAsync(scene);
}

void AppWorld::Frame() {
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const auto now = std::chrono::steady_clock::now();
  // Whole milliseconds only: 2.7 ms of real time steps the worlds by 2 ms. The sleep above makes
  // the step at least 2 ms, so it is never zero.
  auto dt = Zuq::Engine::TimeSpan::FromMilliseconds(
      std::chrono::duration_cast<std::chrono::milliseconds>(now - lastFrame_).count());
  lastFrame_ = now;
  for (auto& visitor : visitors) visitor->world.Step(dt);
  world->Step(dt);
}

// `done` is asked before the first frame and again after each one. A condition that already holds
// costs no frame, and one met by a frame that overran the deadline still counts.
bool AppWorld::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Frame();
  }
  return true;
}

void AppWorld::RunFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) Frame();
}

Util::UiLayer* AppWorld::FindWindow(std::string_view name) {
  for (auto* window : world->FindObjectsOfType<Util::UiLayer>()) {
    if (window->sceneObject().Name() == name) return window;
  }
  return nullptr;
}

bool AppWorld::AnswerWindow(std::string_view name, bool submit, std::chrono::milliseconds timeout) {
  Util::UiLayer* window = nullptr;
  if (!RunUntil([&] { return (window = FindWindow(name)) != nullptr; }, timeout)) return false;
  // Its texts and arguments are set in its first frame.
  Frame();
  // Looked up again because the frame just run may have closed the window, which would leave the
  // earlier pointer dangling.
  if (!(window = FindWindow(name))) return false;
  submit ? window->Submit() : window->Cancel();
  return true;
}

std::optional<std::string> AppWorld::OkDialogText() {
  auto* dialog = FindWindow<Menus::OkDialogDirector>();
  if (!dialog || !dialog->messageText) return std::nullopt;
  const std::string& text = dialog->messageText->text();
  // An empty text counts as no dialog yet, which keeps AnswerOkDialog waiting until the text has
  // been filled in.
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> AppWorld::AnswerOkDialog(std::chrono::milliseconds timeout) {
  std::optional<std::string> text;
  if (!RunUntil([&] { return (text = OkDialogText()).has_value(); }, timeout)) return std::nullopt;
  // No frame runs between the successful check and this lookup, so the dialog is still there to be
  // submitted.
  FindWindow<Menus::OkDialogDirector>()->Submit();
  return text;
}

ConnectionManager& AppWorld::Manager() {
  ConnectionManager* manager = ConnectionManager::Current();
  if (!manager) throw std::logic_error("no connection manager yet");
  return *manager;
}

std::vector<std::int16_t> AppWorld::ApiCommands() const {
  std::vector<std::int16_t> commands;
  for (const auto& record : server->recorder().Requests(Zuq::DevServer::Role::Api)) {
    commands.push_back(record.command);
  }
  return commands;
}

bool AppWorld::Logged(Zuq::Engine::LogLevel level, std::string_view text) const {
  return world->Log().Contains(level, text);
}

}  // namespace Scenes::Testing
