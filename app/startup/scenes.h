#pragma once

// The composition root: the world's services a run of the client needs before its first scene,
// and the scenes "StartUp", "DirectBoot" and "Scenes/Main" with what each holds.
//
// "StartUp" and "DirectBoot" make, once per run, the kept object of the flow (the network
// client, the connection manager with its automatic sign-in off, the deep-link hook, disabled
// until the director is ready, the outpost, the message and audio managers) and the kept UI
// object (event system, window manager, control input); a reload of the scene finds them and
// builds only its own part: the director with its in-app web view, or the direct boot.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/bundle_catalog.h"
#include "engine/input/raw_input.h"

namespace Zuq::Engine {
class Scene;
class World;
}  // namespace Zuq::Engine

namespace Scenes {

struct AppConfiguration {
  // PEM roots the HTTPS requests trust; empty: the system's.
  std::string caFile;
  // Base64 of the account service's 32-byte key; empty: the build's.
  std::string commonKey;
  // The input; none: events the program posts.
  std::unique_ptr<Zuq::Engine::IInputSource> input;
  // Where downloaded content bundles are cached; empty: nothing is cached on disk.
  std::filesystem::path bundleCacheFolder;
  // The content bundles behind catalogue keys; "Essentials" depends on nothing unless given.
  std::map<std::string, std::vector<Zuq::Engine::RemoteBundle>> contentCatalog;
};

// Installs input, HTTP, the account service's key, the content catalogue, the locales "ja" and
// "en" with the built-in texts, the windows, the error dialog for the start-up layer, and
// registers the three scenes. The host settings asset is the caller's to load.
void InstallServices(Zuq::Engine::World& world, AppConfiguration configuration);

// The scene builders, registered by InstallServices.
void BuildStartUpScene(Zuq::Engine::Scene& scene);
void BuildDirectBootScene(Zuq::Engine::Scene& scene);
void BuildMainScene(Zuq::Engine::Scene& scene);

// The catalogue key of the remote player's template.
inline constexpr const char* kOtherPlayerTemplate = "Characters/OtherPlayer";

}  // namespace Scenes
