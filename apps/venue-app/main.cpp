// venue-app: the whole venue client without a screen. It installs the services and scenes of the
// client, starts the start-up scene (or the development start) and runs in real time until its
// run time is over, the app quits, or SIGINT/SIGTERM arrives; then it shuts the client down.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/startup/scenes.h"
#include "app/startup/start_up_scene.h"
#include "apps/common/program.h"
#include "apps/venue-app/options.h"
#include "apps/venue-app/reporter.h"
#include "client/network_client.h"
#include "comm/logger.h"
#include "engine/application.h"
#include "engine/preferences.h"
#include "engine/protected_store.h"
#include "engine/realtime_loop.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/settings/host_settings.h"
#include "startup/connect/connection_manager.h"

namespace {

using Zuq::VenueApp::ProgramOptions;

int Refuse(const std::string& message) {
  return Zuq::Programs::Refuse("venue-app", message);
}

// The content catalogue of the host settings document: {"KEY": [{"name", "hash", "size",
// "url"}]}, each URL's placeholders filled by the host settings.
std::map<std::string, std::vector<Zuq::Engine::RemoteBundle>> ContentCatalog(
    const nlohmann::json& document, const Util::HostSettings& hosts) {
  std::map<std::string, std::vector<Zuq::Engine::RemoteBundle>> catalog;
  const auto member = document.find("contentCatalog");
  // The catalogue is optional: a document without it gives an empty map, not an error.
  if (member == document.end()) return catalog;
  for (const auto& [key, bundles] : member->items()) {
    auto& list = catalog[key];
    for (const auto& bundle : bundles) {
      // A missing member or one of the wrong type throws here; Run catches that and refuses the
      // host settings file with the reason.
      list.push_back({bundle.at("name").get<std::string>(), bundle.at("hash").get<std::string>(),
                      bundle.at("size").get<std::uint64_t>(),
                      hosts.ReplacePlaceHolder(bundle.at("url").get<std::string>()).value_or("")});
    }
  }
  return catalog;
}

// A fresh folder for a run that was given none, removed when the run ends.
class TemporaryFolder {
 public:
  TemporaryFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("venue-app-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TemporaryFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Returns 2 when the input files are refused, 0 when the player reached the world and 1 when not.
// The order of the locals matters: the console and the temporary folder are declared before the
// world, so they outlive it, and the world's log sink and stores can use them until it is gone.
int Run(const ProgramOptions& options) {
  Zuq::VenueApp::Console console;
  Zuq::Comm::Logger::Level(Zuq::Comm::LogLevel::Warning);

  // Declared out here, not in the branch that fills it, so that the folder lasts for the whole
  // run. It stays empty when a data folder was given, and that folder is therefore kept.
  std::optional<TemporaryFolder> temporary;
  std::filesystem::path data;
  if (options.dataDir) {
    data = *options.dataDir;
    std::filesystem::create_directories(data);
  } else {
    data = temporary.emplace().Path();
  }

  nlohmann::json hostsDocument;
  {
    std::ifstream in(options.hostsFile);
    if (!in) return Refuse("cannot read the host settings " + options.hostsFile);
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // turns into a refusal.
    hostsDocument = nlohmann::json::parse(in, nullptr, false);
    if (hostsDocument.is_discarded()) {
      return Refuse("the host settings " + options.hostsFile + " are not JSON");
    }
  }

  Zuq::Engine::WorldOptions worldOptions;
  worldOptions.clock = std::make_unique<Zuq::Engine::SystemClock>();
  worldOptions.preferences =
      std::make_unique<Zuq::Engine::JsonFilePreferenceStore>(data / "preferences.json");
  worldOptions.targetFrameRate = 30;
  Zuq::Engine::World world(std::move(worldOptions));
  // The sink holds the console by reference, which is sound only while the console outlives the
  // world.
  world.Log().SetSink([&console](const Zuq::Engine::LogEntry& entry) {
    console.Line(std::string(Zuq::Engine::ToString(entry.level)) + ": " + entry.text);
  });
  Zuq::Engine::IProtectedStore::Install(
      world, std::make_unique<Zuq::Engine::FileProtectedStore>(data / "credentials"));

  Util::HostSettings* hosts = nullptr;
  try {
    // Loaded before the catalogue is read, because ContentCatalog needs these settings to fill the
    // placeholders in the bundle URLs.
    hosts = &world.LoadSettingsAsset<Util::HostSettings>("HostSettings", hostsDocument);
  } catch (const std::exception& e) {
    return Refuse("the host settings " + options.hostsFile + " are refused: " + e.what());
  }
  Scenes::AppConfiguration configuration;
  configuration.caFile = options.caFile.value_or("");
  configuration.commonKey = options.commonKey.value_or("");
  configuration.bundleCacheFolder = data / "bundles";
  try {
    configuration.contentCatalog = ContentCatalog(hostsDocument, *hosts);
  } catch (const std::exception& e) {
    return Refuse("the content catalogue of " + options.hostsFile + " is refused: " + e.what());
  }
  Scenes::InstallServices(world, std::move(configuration));
  // Set before the first scene is asked for, so the launch URL is in place when start-up runs.
  if (options.deepLink) Zuq::Engine::Application::Of(world).launchUrl = *options.deepLink;

  auto& reporterObject = world.CreateObject("Reporter");
  // The reporter has to survive the change from scene to scene: it is asked after the loop whether
  // the world was reached, and the StopWatch that ends the run sits on the same object.
  world.KeepAcrossSceneLoads(reporterObject);
  auto& reporter = reporterObject.AddComponent<Zuq::VenueApp::Reporter>();
  reporter.console = &console;
  reporter.token = options.token;
  reporter.decline = options.decline;

  world.Scenes().LoadAsync(options.localAccount ? Scenes::DirectBoot::SceneName
                                                : Scenes::StartUpSceneDirector::SceneName);
  // The run ends at the run time, a stop signal or the app's quit request.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
  auto& stopper = reporterObject.AddComponent<Zuq::VenueApp::StopWatch>();
  stopper.stop = &Zuq::Programs::StopRequested();
  // With 0 seconds the end is left unset, so the run has no time limit.
  if (options.seconds > 0) stopper.end = end;
  Zuq::Engine::RealTimeLoop(world).Run();

  // Sign off before the world goes, for a few seconds at most.
  if (ConnectionManager* manager = ConnectionManager::Current()) {
    if (auto* client = manager->NetworkClient()) {
      const auto shutdown = client->ShutdownAsFuture();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      // The real-time loop is over, so the world is stepped by hand to let the shutdown finish.
      // Each turn steps 10 ms and sleeps 10 ms, which makes at most about 300 turns in the three
      // seconds; after that the program goes on without waiting for the server.
      while (!shutdown->IsComplete() && std::chrono::steady_clock::now() < deadline) {
        world.Step(Zuq::Engine::TimeSpan::FromMilliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  // Read while the world and the reporter in it still exist; a run that ends by signal or time
  // limit is judged the same way.
  const bool reached = reporter.ReachedWorld();
  console.Line(reached ? "venue-app: the player stood in the world"
                       : "venue-app: the player never reached the world");
  return reached ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // By the time Run is called, help and bad arguments have been dealt with, the CA file is trusted
  // and the stop signals are installed, so the flag handed to the StopWatch is live.
  return Zuq::Programs::ProgramMain("venue-app", Zuq::VenueApp::kUsage, argc, argv,
                                    &Zuq::VenueApp::ParseArguments, Run);
}
