#include "app/main/main_scene_director.h"

#include <utility>

#include "app/startup/start_up_scene.h"
#include "client/network_client.h"
#include "engine/assets/asset_catalog.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/async/run_as_future.h"
#include "foundation/constants/client_response.h"
#include "foundation/input/control_input_manager.h"
#include "menus/menu/ok_dialog.h"
#include "menus/menu/small_dialogs.h"
#include "protocol/responses.h"
#include "startup/audio/audio_manager.h"
#include "startup/connect/connection_manager.h"
#include "startup/fade/fade.h"
#include "world/cameras/camera_manager.h"
#include "world/characters/my_player.h"
#include "world/characters/other_player.h"
#include "world/transport/field_area_manager.h"

namespace Scenes {

namespace {

using Zuq::Engine::NextFrame;
using Zuq::Engine::Routine;
using Zuqg::Protocol::ResponseExtensions;
using Results = Util::MainSceneResponse;
using Action = Util::ControlInputProxy::Action;

constexpr const char* kNoResultText = "Future に結果が代入されないまま完了しました";

// The attempt ended and did not succeed.
bool AttemptFailed(const ConnectionManager& manager) {
  const auto& attempt = manager.Attempt();
  return attempt.ended && !ResponseExtensions::IsSuccess(attempt.result);
}

}  // namespace

// ---- Loading ----

Util::Future<MainSceneDirector::Response> MainSceneDirector::LoadAndInitializeMainScene() {
  return Util::RunAsFuture(
      nullptr, Response(Results::UnknownError()),
      [](Util::FutureInternal<Response> result) { return LoadRoutine(result); });
}

Routine MainSceneDirector::LoadRoutine(Util::FutureInternal<Response> result) {
  Zuq::Engine::World& world = Zuq::Engine::World::Current();
  ConnectionManager* manager = ConnectionManager::Current();
  Response response;
  // The scene comes once the records are being arranged, which is after the content gate.
  while (manager && !manager->HasReached(ConnectingState::ArrangingBasicInformation) &&
         !manager->Attempt().ended) {
    co_await NextFrame{};
  }
  if (!manager || AttemptFailed(*manager) ||
      !manager->HasReached(ConnectingState::ArrangingBasicInformation)) {
    response = Results::ConnectionError();
  } else {
    auto load = Zuq::Engine::AssetCatalog::Of(world).LoadSceneAsync(SceneKey);
    co_await load;
    Zuq::Engine::Ref<MainSceneDirector> director(Current());
    while (director && !director->initializationResponse_) co_await NextFrame{};
    if (director) response = *director->initializationResponse_;
  }
  if (!response) {
    world.Log().Error(kNoResultText);
    response = Results::UnknownError();
  }
  result.Complete(std::move(response));
}

// ---- Initialisation ----

void MainSceneDirector::OnWake() {
  ExclusiveComponent::OnWake();
}

void MainSceneDirector::OnFirstFrame() {
  StartRoutine(InitializationRoutine());
}

Routine MainSceneDirector::InitializationRoutine() {
  if (Util::ControlInputManager* input = Util::ControlInputManager::Current()) {
    controlInputProxy_ = input->BaseControlInputProxy();
  }
  ConnectionManager* manager = ConnectionManager::Current();
  if (manager) {
    disconnectedToken_ = manager->onDisconnected.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                                     [this] { OnDisconnected(); });
  }

  auto& catalog = Zuq::Engine::AssetCatalog::Of(world());
  if (!otherPlayerTemplate.empty()) {
    auto load = catalog.LoadPrefabAsync(otherPlayerTemplate);
    co_await load;
    if (load.Succeeded()) {
      otherPlayerTemplateRoot_ = Zuq::Engine::Ref<Zuq::Engine::SceneObject>(load.Result());
      templateHeld_ = true;
    }
  }
  if (manager && manager->NetworkClient()) {
    ZuqgNetworkClient::NetworkClient* client = manager->NetworkClient();
    networkClient_ = Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient>(client);
    for (ZuqgNetworkClient::NetworkView& view : client->NetworkViews()) SpawnOtherPlayer(view);
    viewCreatedToken_ = client->OnNetworkViewCreated.Subscribe(
        [this](ZuqgNetworkClient::NetworkView& view) { SpawnOtherPlayer(view); });
  }

  auto transport = TransportToInitialPosition();

  while (manager && !manager->HasReached(ConnectingState::EnteringRoom) &&
         !manager->Attempt().ended) {
    co_await NextFrame{};
  }
  // Both records are stored before the attempt enters a room; a cut attempt never gets there.
  auto* me = Character::MyPlayer::Current(world());
  if (manager && !AttemptFailed(*manager) && manager->HasReached(ConnectingState::EnteringRoom) &&
      me) {
    world().Log().Info("MyPlayer のアバターを構築中……");
    me->ApplyProfileCard(
        std::make_shared<const Zuqg::Protocol::Api::ProfileCard>(manager->ProfileCard()));
    co_await me->ApplyBasicInformation(manager->BasicInformation2());
  }

  world().Log().Info("フィールドリージョンのロード完了を待機中……");
  co_await transport;
  const Response moved = transport.Result();
  if (!manager || AttemptFailed(*manager)) {
    initializationResponse_ = Results::ConnectionError();
  } else if (!moved) {
    initializationResponse_ = Results::UnknownError();
  } else if (ResponseExtensions::IsSuccess(moved)) {
    initializationResponse_ = Results::Success();
  } else {
    initializationResponse_ = moved;
  }
}

Util::Future<MainSceneDirector::Response> MainSceneDirector::TransportToInitialPosition() {
  if (Field::FieldAreaManager* areas = Field::FieldAreaManager::Current()) {
    return areas->TransportToInitialPositionAsFuture();
  }
  world().Log().Error("MainSceneDirector: FieldAreaManager がありません");
  Util::FutureInternal<Response> failed;
  failed.Complete(Results::UnknownError());
  return failed;
}

void MainSceneDirector::SpawnOtherPlayer(ZuqgNetworkClient::NetworkView& view) {
  Zuq::Engine::SceneObject* root = otherPlayerTemplateRoot_.Get();
  if (!root) {
    world().Log().Warning("MainSceneDirector: OtherPlayer のテンプレートがありません");
    return;
  }
  Zuq::Engine::SceneObject& copy = Zuq::Engine::AssetCatalog::Of(world()).Instantiate(*root);
  if (auto* other = copy.GetComponent<Character::OtherPlayer>()) other->AttachNetworkView(view);
}

// ---- In the world ----

void MainSceneDirector::OnFrame() {
  const Util::ControlInputProxy* proxy = controlInputProxy_;
  if (!proxy) return;
  if (proxy->IsButtonDown(Action::Camera)) {
    if (!cameraManager_) {
      cameraManager_ = Zuq::Engine::Ref<Camera::CameraManager>(Camera::CameraManager::Current());
    }
    if (Camera::CameraManager* cameras = cameraManager_.Get()) cameras->SwitchCameraMode();
  }
  if (proxy->IsButtonDown(Action::Quit)) Menus::ExitDialogDirector::ShowExitDialog();
}

void MainSceneDirector::OnDisconnected() {
  Fading::Fade::StartFade(ReconnectRoutine(), 10, 1, 1, 1);
}

// Runs in the fade, past this director's end: it holds nothing of the director.
Routine MainSceneDirector::ReconnectRoutine() {
  Zuq::Engine::World& world = Zuq::Engine::World::Current();
  if (Audio::AudioManager* audio = Audio::AudioManager::Current()) audio->StopBgm();
  co_await Menus::ErrorDialog::ShowRoutine("DisconnectionNotation", {}, true);
  auto outposts = world.FindObjectsOfType<StartUpSceneOutpost>(true);
  if (outposts.empty()) {
    // Nothing can reconnect: back to the start rather than a dead world.
    world.Log().Error("StartUpSceneOutpost がないため再接続できません");
    co_await LoadSceneRoutine(StartUpSceneDirector::SceneName);
    co_return;
  }
  co_await outposts.front()->ReconnectRoutine();
}

void MainSceneDirector::OnDestroyed() {
  ExclusiveComponent::OnDestroyed();
  if (ZuqgNetworkClient::NetworkClient* client = networkClient_.Get()) {
    client->OnNetworkViewCreated.Unsubscribe(viewCreatedToken_);
  }
  if (ConnectionManager* manager = ConnectionManager::Current()) {
    manager->onDisconnected.Remove(disconnectedToken_);
  }
  if (templateHeld_) Zuq::Engine::AssetCatalog::Of(world()).Release(otherPlayerTemplate);
}

}  // namespace Scenes
