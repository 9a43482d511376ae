#pragma once

// A whole client on the real clock against the development venue server with every role (login,
// API, real time, and the HTTPS account service and content host), for tests of the start-up
// flow end to end: the services and scenes of the program, host settings naming the server,
// scripted input, and windows found by their kind and answered.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/network_client.h"
#include "devserver/server.h"
#include "engine/assets/bundle_catalog.h"
#include "engine/input/scripted_input.h"
#include "engine/world.h"
#include "foundation/ui/ui_layer.h"
#include "menus/menu/ok_dialog.h"
#include "startup/connect/testing.h"

class ConnectionManager;

namespace Scenes::Testing {

struct AppWorldOptions {
  bool tls = true;
  // Changes to the server's options before it starts.
  std::function<void(Zuq::DevServer::ServerOptions&)> server;
  // Changes to the host settings document (see HostsDocument).
  std::function<void(nlohmann::json&)> hosts;
  // The content bundles by key; a URL that is a path is one of the server's content host.
  std::map<std::string, std::vector<Zuq::Engine::RemoteBundle>> contentCatalog;
  // Other users, each a network client on a world of its own (made before the client's world,
  // which stays the thread's current one), signed in on demand with EnterArea.
  std::vector<Zuq::DevServer::Account> visitors;
};

// Another user of the venue: a bare network client.
struct Visitor {
  explicit Visitor(Zuq::DevServer::VenueServer& server, const Zuq::DevServer::Account& account,
                   bool tls);
  Zuq::Engine::World world;
  ZuqgNetworkClient::NetworkClient* client = nullptr;
  std::int64_t uid = 0;
};

class AppWorld {
 public:
  static constexpr std::int64_t kTokenUid = ConnectTesting::kTokenUid;
  static constexpr const char* kToken = ConnectTesting::kToken;

  explicit AppWorld(AppWorldOptions options = {});
  ~AppWorld();
  AppWorld(const AppWorld&) = delete;
  AppWorld& operator=(const AppWorld&) = delete;

  // The encoded token the login page hands over for a token text of the account service.
  static std::string EncodedToken(const std::string& text = kToken);
  // The launch URL that carries it: "venue://" + the percent-encoded token.
  static std::string DeepLink(const std::string& text = kToken);
  // The account of the token "t1", as the login server knows it.
  static Zuq::DevServer::Account TokenAccount();

  // Loads the first scene ("StartUp" or "DirectBoot") in the next frame.
  void Start(const std::string& scene = "StartUp");
  // One frame of the real time since the last one, after a short sleep for the network threads.
  void Frame();
  // Frames until `done` holds; false when it still does not after `timeout` of wall time.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void RunFor(std::chrono::milliseconds duration);

  // The open window of kind T, or none.
  template <class T>
  T* FindWindow() {
    auto windows = world->FindObjectsOfType<T>();
    return windows.empty() ? nullptr : windows.front();
  }
  // The open window whose object has the window's name ("OkDialog",
  // "DownloadConfirmationDialog", ...), or none.
  Util::UiLayer* FindWindow(std::string_view name);
  // Waits for the window `name`, then submits or cancels it; false when none opened in time.
  bool AnswerWindow(std::string_view name, bool submit,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The OK dialog's text once it is open (resolved), or none.
  std::optional<std::string> OkDialogText();
  // Waits for the OK dialog and submits it; its text, or none when none opened in time.
  std::optional<std::string> AnswerOkDialog(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Signs the visitor in and enters the area, running the client meanwhile.
  bool EnterArea(Visitor& visitor, std::int32_t area = 1);

  ConnectionManager& Manager();
  std::vector<std::int16_t> ApiCommands() const;
  bool Logged(Zuq::Engine::LogLevel level, std::string_view text) const;

  std::unique_ptr<Zuq::DevServer::VenueServer> server;
  std::vector<std::unique_ptr<Visitor>> visitors;
  std::unique_ptr<Zuq::Engine::World> world;
  Zuq::Engine::ScriptedInputSource* input = nullptr;

 private:
  std::filesystem::path folder_;
  std::chrono::steady_clock::time_point lastFrame_;
};

// The host settings document of a server: account hosts "localhost:<web port>", the login
// pages and the download page under it, and the game server with TLS as the server has it.
nlohmann::json HostsDocument(std::uint16_t webPort, const std::string& loginHost,
                             std::uint16_t loginPort, bool tls);

}  // namespace Scenes::Testing
