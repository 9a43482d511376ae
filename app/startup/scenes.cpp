#include "app/startup/scenes.h"

#include <utility>

#include "app/main/main_scene_director.h"
#include "app/startup/start_up_scene.h"
#include "app/ui/status_texts.h"
#include "client/network_client.h"
#include "engine/assets/asset_catalog.h"
#include "engine/audio.h"
#include "engine/http/curl_transport.h"
#include "engine/input/input_components.h"
#include "engine/input/input_mapper.h"
#include "engine/input/raw_input.h"
#include "engine/localization/localization.h"
#include "engine/localization/localize_string_event.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "foundation/core/initializers.h"
#include "foundation/input/additional_input_initializer.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/ui/ui_layer.h"
#include "menus/kit/menu_window.h"
#include "menus/menu/menu_texts.h"
#include "menus/menu/ok_dialog.h"
#include "startup/audio/audio_manager.h"
#include "startup/auth/account_service.h"
#include "startup/boot/hook_url_scheme.h"
#include "startup/boot/web_view_addon.h"
#include "startup/connect/connection_manager.h"
#include "startup/messaging/message_manager.h"
#include "startup/resource_gate/resource_gate.h"
#include "world/avatars/avatar_customizer.h"
#include "world/cameras/camera_controllers.h"
#include "world/cameras/camera_manager.h"
#include "world/cameras/look_at.h"
#include "world/cameras/player_camera_controller.h"
#include "world/characters/in_game_character.h"
#include "world/characters/my_player.h"
#include "world/characters/other_player.h"
#include "world/characters/overhead_caption.h"
#include "world/transport/field_area_manager.h"
#include "world/transport/field_region.h"
#include "world/transport/position_marker.h"

namespace Scenes {

namespace {

using Zuq::Engine::Scene;
using Zuq::Engine::SceneObject;

constexpr const char* kAppTable = "AppTexts";
constexpr const char* kInitialPositionMarker = "InitialPosition";
constexpr const char* kEntranceBgm = "Resources/Audio/Bgm/Entrance";

// The texts of the in-world display, in Japanese and English.
void AddAppStringTables(Zuq::Engine::Localization& localization) {
  localization.AddTable("ja", kAppTable,
                        {{"CurrentServer", "[{0}, {1}]"}, {"AreaEntrance", "エントランス"}});
  localization.AddTable("en", kAppTable,
                        {{"CurrentServer", "[{0}, {1}]"}, {"AreaEntrance", "Entrance"}});
}

// A new object of the scene under `parent`.
SceneObject& Child(Scene& scene, std::string name, SceneObject& parent) {
  SceneObject& child = scene.CreateObject(std::move(name));
  child.transform().SetParent(&parent.transform());
  return child;
}

// The kept objects of the run, made by the first start scene.
template <class Outpost>
void EnsureKeptObjects(Scene& scene) {
  Zuq::Engine::World& world = scene.world();
  if (Util::DirectorInitializer::Current()) return;

  auto& ui = scene.CreateObject("UI");
  world.KeepAcrossSceneLoads(ui);
  // The window manager before the control input, so it sees a pointer press before a UI key of
  // the same frame switches the control input to cursor mode.
  ui.AddComponent<Zuq::Engine::UiInputModule>();
  ui.AddComponent<Zuq::Engine::EventSystem>();
  ui.AddComponent<Util::UiLayerManager>();
  ui.AddComponent<Util::ControlInputManager>();

  auto& flow = scene.CreateObject("StartUp");
  flow.AddComponent<Util::DirectorInitializer>();
  flow.AddComponent<ZuqgNetworkClient::NetworkClient>();
  flow.AddComponent<ConnectionManager>().connectsAutomatically = false;
  auto& hook = flow.AddComponent<HookUrlScheme>();
  hook.SetEnabled(false);
  auto& outpost = flow.AddComponent<Outpost>();
  hook.onUrlSchemeHooked.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(&outpost),
                             [&outpost](const HookUrlScheme::HookParameter& parameter) {
                               outpost.AuthenticateAndLogin(parameter);
                             });
  flow.AddComponent<Messaging::MessageManager>();
  auto& audio = flow.AddComponent<Audio::AudioManager>();
  audio.bgmAudioSource = Zuq::Engine::Ref<Zuq::Engine::AudioSource>(
      &Child(scene, "Bgm", flow).AddComponent<Zuq::Engine::AudioSource>());
  audio.systemSeAudioSource = Zuq::Engine::Ref<Zuq::Engine::AudioSource>(
      &Child(scene, "SystemSe", flow).AddComponent<Zuq::Engine::AudioSource>());
}

// A character's object: the avatar-sized controller, a caption, a customiser and a body of kind
// Body; inactive until the caller has added its player.
template <class Body>
SceneObject& CharacterObject(SceneObject& o) {
  auto& controller = o.AddComponent<Zuq::Engine::CharacterController>();
  controller.height = 1.8f;
  controller.radius = 0.5f;
  controller.skinWidth = 0.08f;
  controller.center = {0, 0.981f, 0};
  auto& caption = o.world().CreateObject("Caption", &o.transform());
  caption.AddComponent<Character::Common::OverheadCaption>();
  o.AddComponent<Character::Common::AvatarCustomizer>();
  o.AddComponent<Body>();
  return o;
}

}  // namespace

void InstallServices(Zuq::Engine::World& world, AppConfiguration configuration) {
  auto& input = Zuq::Engine::InputSystem::Install(world, std::move(configuration.input));
  input.Mapper().Configure(Util::DefaultInputMap());

  Zuq::Engine::HttpOptions http;
  http.caFile = configuration.caFile;
  Zuq::Engine::Http::Install(world, std::make_unique<Zuq::Engine::CurlTransport>(http));
  if (!configuration.commonKey.empty()) {
    Auth::AccountService::Of(world).commonKey = std::move(configuration.commonKey);
  }

  auto& bundles = Zuq::Engine::BundleCatalog::Of(world);
  if (!configuration.bundleCacheFolder.empty()) {
    bundles.SetCacheFolder(configuration.bundleCacheFolder);
  }
  if (!configuration.contentCatalog.count("Essentials")) configuration.contentCatalog["Essentials"];
  for (auto& [key, dependencies] : configuration.contentCatalog) {
    bundles.AddKey(key, std::move(dependencies));
  }

  auto& localization = Zuq::Engine::Localization::Of(world);
  localization.AddLocale({"ja", "Japanese"});
  localization.AddLocale({"en", "English"});
  localization.SelectLocale("en");
  Menus::AddMenuStringTables(localization);
  Menus::LoadBuiltInErrorMessageList(world);

  auto& catalog = Zuq::Engine::AssetCatalog::Of(world);
  Menus::RegisterMenuWindows(catalog);
  RegisterResourceGateWindows(catalog);
  Menus::InstallErrorDialogHook(world);

  AddAppStringTables(localization);
  // The one area of the main scene: the entrance, with its music.
  catalog.AddAudioClip(kEntranceBgm, {48000, 48000 * 60, 2});
  auto& entrance = world.LoadSettingsAsset<Field::FieldRegionSimple>("Entrance");
  entrance.areaId = Field::AreaId::Entrance;
  entrance.bgm = Util::AssetReferenceAudioClip(kEntranceBgm);

  world.Scenes().Register(StartUpSceneDirector::SceneName, BuildStartUpScene);
  world.Scenes().Register(DirectBoot::SceneName, BuildDirectBootScene);
  catalog.AddScene(MainSceneDirector::SceneKey, BuildMainScene);
  catalog.AddPrefab(kOtherPlayerTemplate, [](SceneObject& root) {
    CharacterObject<Character::Common::InGameCharacterPassive>(root);
    root.AddComponent<Character::OtherPlayer>();
  });
}

void BuildStartUpScene(Scene& scene) {
  EnsureKeptObjects<StartUpSceneOutpost>(scene);
  auto& directorObject = scene.CreateObject("StartUpSceneDirector");
  auto& director = directorObject.AddComponent<StartUpSceneDirector>();
  // The in-app web view starts hidden; the director shows it when the login page is needed.
  auto& viewObject = scene.CreateObject("WebView");
  viewObject.SetActive(false);
  auto& view = viewObject.AddComponent<Zuq::Engine::WebView>();
  viewObject.AddComponent<WebViewAddon>();
  director.webView = Zuq::Engine::Ref<Zuq::Engine::WebView>(&view);
}

void BuildDirectBootScene(Scene& scene) {
  EnsureKeptObjects<DirectBootOutpost>(scene);
  scene.CreateObject("DirectBoot").AddComponent<DirectBoot>();
}

void BuildMainScene(Scene& scene) {
  Zuq::Engine::World& world = scene.world();
  auto& director = scene.CreateObject("MainSceneDirector").AddComponent<MainSceneDirector>();
  director.otherPlayerTemplate = kOtherPlayerTemplate;

  auto& floor = scene.CreateObject("Floor");
  floor.transform().localPosition = {0, -0.5f, 0};
  floor.AddComponent<Zuq::Engine::BoxCollider>().size = {400, 1, 400};

  // The area manager and its markers before the status texts, which subscribe to it at wake.
  auto& field = scene.CreateObject("FieldAreaManager");
  auto& areas = field.AddComponent<Field::FieldAreaManager>();
  auto& initial = Child(scene, "InitialPosition", field);
  initial.transform().localPosition = {0, 0, 0};
  auto& initialMarker = initial.AddComponent<Field::PositionMarker>();
  initialMarker.id = kInitialPositionMarker;
  initialMarker.range = 3;
  auto& out = Child(scene, "OutOfWorld", field);
  out.transform().localPosition = {150, 0, 150};
  auto& outMarker = out.AddComponent<Field::PositionMarker>();
  outMarker.id = "OutOfWorld";
  areas.initialPositionMarkerId = kInitialPositionMarker;
  areas.outOfWorld = Zuq::Engine::Ref<Field::PositionMarker>(&outMarker);
  auto regions = world.FindSettingsAssets<Field::FieldRegionSimple>();
  if (!regions.empty())
    areas.initialFieldRegion = Zuq::Engine::Ref<Field::FieldRegion>(regions.front());

  auto& me = scene.CreateObject("MyPlayer");
  me.SetActive(false);
  CharacterObject<Character::Common::InGameCharacterPhysical>(me);
  auto& player = me.AddComponent<Character::MyPlayer>();
  auto& lookAt = Child(scene, "LookAt", me);
  lookAt.transform().localPosition = {0, 1.5f, 0};
  lookAt.AddComponent<Character::LookAt>();
  me.SetActive(true);
  (void)player;

  auto& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.transform().localPosition = {0, 2, -6};
  cameraObject.AddComponent<Zuq::Engine::Camera>();
  auto& cameras = cameraObject.AddComponent<Camera::CameraManager>();
  cameras.cameraControllers.emplace_back(
      &cameraObject.AddComponent<Camera::PlayerCameraController>());
  cameras.cameraControllers.emplace_back(
      &cameraObject.AddComponent<Camera::FirstPersonCameraController>());

  auto& status = scene.CreateObject("Status");
  auto& server = status.AddComponent<CurrentServerStatus>();
  server.localizedString.SetReference(kAppTable, "CurrentServer");
  status.AddComponent<Zuq::Engine::LocalizeStringEvent>();
  auto& clock = scene.CreateObject("NetworkClock").AddComponent<NetworkClockSetter>();
  clock.offset = 540;
  auto& areaName = scene.CreateObject("AreaName");
  auto& areaText = areaName.AddComponent<Zuq::Engine::LocalizeStringEvent>();
  auto& names = areaName.AddComponent<AreaNameSetter>();
  names.localizeStringEvent = Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent>(&areaText);
  names.areaNames.push_back(
      {Field::AreaId::Entrance, Zuq::Engine::LocalizedString(kAppTable, "AreaEntrance")});
}

}  // namespace Scenes
