#include "world/transport/field_area_manager.h"

#include <algorithm>
#include <utility>

#include "client/network_client.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/constants/client_response.h"
#include "foundation/core/catalog_extensions.h"
#include "protocol/api/lobby.h"
#include "protocol/responses.h"
#include "startup/audio/audio_manager.h"
#include "startup/boot/error_dialog_hook.h"
#include "startup/connect/connection_manager.h"
#include "startup/fade/fade.h"
#include "world/transport/additive_field_region_scene.h"

namespace Scenes::Field {

namespace {

using Zuq::Engine::NextFrame;
using Zuq::Engine::Ref;
using Zuqg::Protocol::ResponseExtensions;
using Results = Util::FieldRegionManagerResponse;

constexpr const char* kNoResultMessage = "Future に結果が代入されないまま完了しました";
// The player stands at the target this long before the transport reports success.
constexpr float kSettleSeconds = 0.15f;
constexpr std::uint32_t kLastRecordedAreaId = 99;

std::string SubAreaRemark(std::int32_t subAreaId) {
  return "{\"subAreaId\": " + std::to_string(subAreaId) + "}";
}

// A region is engine data that can be unloaded while a transport waits; other areas (the
// manager's empty one) live as long as the manager.
Ref<Zuq::Engine::Object> LifeOf(IAreaInformation* area) {
  return Ref<Zuq::Engine::Object>(dynamic_cast<Zuq::Engine::Object*>(area));
}
bool IsGone(const Ref<Zuq::Engine::Object>& life) {
  return life.Names() && !life;
}

// The routine behind the screen fade: the transport, and the error dialog when it failed.
Zuq::Engine::Routine FadedTransport(Ref<FieldAreaManager> manager, Zuq::Engine::World& world,
                                    std::string markerId, IAreaInformation* area) {
  if (!manager) co_return;
  const auto transport = manager->TransportToAsFuture(std::move(markerId), area);
  co_await transport;
  if (ResponseExtensions::IsSuccess(transport.Result())) co_return;
  if (auto* hook = IErrorDialogHook::Find(world)) {
    co_await hook->ShowRoutine(transport.Result(), true);
  } else {
    world.Log().Error("移動に失敗しました: " + ResponseExtensions::ToErrorCode(transport.Result()));
  }
}

}  // namespace

// Completes an open future with a fallback, logging why, when the routine whose parameter it is
// goes: at its end, a throw, a stop, or a start that was refused.
template <class T>
class FieldAreaManager::ResultGuard {
 public:
  ResultGuard(Zuq::Engine::World& world, Util::FutureInternal<T> future,
              std::function<T()> fallback)
      : world_(&world), future_(std::move(future)), fallback_(std::move(fallback)) {}
  ResultGuard(ResultGuard&& other) noexcept
      : world_(std::exchange(other.world_, nullptr)),
        future_(std::move(other.future_)),
        fallback_(std::move(other.fallback_)) {}
  ResultGuard& operator=(ResultGuard&&) = delete;
  ~ResultGuard() {
    if (!world_ || future_.IsComplete()) return;
    world_->Log().Error(kNoResultMessage);
    future_.Complete(fallback_());
  }

  Util::FutureInternal<T>& Future() { return future_; }

 private:
  Zuq::Engine::World* world_;
  Util::FutureInternal<T> future_;
  std::function<T()> fallback_;
};

// The transport's turn in the manager's line and its one result: leaving the line and, when the
// routine ends without a result, UnknownError.
class FieldAreaManager::TransportGuard {
 public:
  TransportGuard(FieldAreaManager& manager, Util::FutureInternal<AreaResponse> future,
                 std::uint64_t ticket)
      : manager_(manager),
        result_(manager.world(), std::move(future), [] { return Results::UnknownError(); }),
        ticket_(ticket) {}
  TransportGuard(TransportGuard&& other) noexcept
      : manager_(std::exchange(other.manager_, nullptr)),
        result_(std::move(other.result_)),
        ticket_(other.ticket_) {}
  TransportGuard& operator=(TransportGuard&&) = delete;
  ~TransportGuard() {
    if (auto* manager = manager_.Get()) std::erase(manager->transports_, ticket_);
  }

  Util::FutureInternal<AreaResponse>& Future() { return result_.Future(); }
  std::uint64_t Ticket() const { return ticket_; }

 private:
  Ref<FieldAreaManager> manager_;
  ResultGuard<AreaResponse> result_;
  std::uint64_t ticket_;
};

ContextFuture FieldAreaManager::EmptyAreaInformation::EnsureReadyAsFuture(ModelFuture) {
  Util::FutureInternal<std::shared_ptr<InstanceContext>> future;
  future.Complete(std::make_shared<InstanceContext>());
  return future;
}

FieldAreaManager::Token FieldAreaManager::AddOnAreaChanged(
    std::function<void(Scenes::Field::AreaId)> listener) {
  const Token token = onAreaChanged_.Add(listener);
  listener(areaId_);
  return token;
}

Util::Future<AreaResponse> FieldAreaManager::TransportToAsFuture(std::string markerId,
                                                                 IAreaInformation* area) {
  Util::FutureInternal<AreaResponse> future;
  const std::uint64_t ticket = ++nextTicket_;
  transports_.push_back(ticket);
  StartRoutine(TransportRoutine(TransportGuard(*this, future, ticket), std::move(markerId), area));
  return future;
}

void FieldAreaManager::TransportTo(std::string markerId, IAreaInformation* area) {
  const float audioSpeed =
      area && !Util::CatalogExtensions::IsEmpty(area->BgmAssetReference()) ? 1.0f : 0.0f;
  Fading::Fade::StartFade(
      FadedTransport(Ref<FieldAreaManager>(this), world(), std::move(markerId), area), 1, 1,
      audioSpeed, audioSpeed);
}

Util::Future<AreaResponse> FieldAreaManager::TransportToInitialPositionAsFuture() {
  return TransportToAsFuture(initialPositionMarkerId, initialFieldRegion.Get());
}

Util::Future<AreaResponse> FieldAreaManager::ExitFromCurrentRegionAsFuture() {
  const PositionMarker* out = outOfWorld.Get();
  return TransportToAsFuture(out ? out->Id() : std::string(), &areaEmpty_);
}

Zuq::Engine::Routine FieldAreaManager::TransportRoutine(TransportGuard guard, std::string markerId,
                                                        IAreaInformation* area) {
  Util::FutureInternal<AreaResponse> future = guard.Future();
  const auto areaLife = LifeOf(area);
  const auto areaGone = [&] {
    if (!IsGone(areaLife)) return false;
    world().Log().Error("移動先のエリアが破棄されました。");
    future.Complete(Results::UnknownError());
    return true;
  };

  // One at a time, in call order.
  while (!transports_.empty() && transports_.front() != guard.Ticket()) co_await NextFrame{};

  // 1. Out of the world while the areas change.
  if (auto* out = outOfWorld.Get()) {
    out->Transport();
  } else {
    world().Log().Warning("FieldAreaManager: outOfWorld が設定されていません。");
  }
  co_await NextFrame{};

  if (area) {
    if (areaGone()) co_return;
    // 3. The connection.
    Ref<ConnectionManager> connection(ConnectionManager::Current());
    Ref<ZuqgNetworkClient::NetworkClient> client(connection ? connection->NetworkClient()
                                                            : nullptr);
    if (!client) {
      world().Log().Error(
          "FieldAreaManager: ConnectionManager または NetworkClient がありません。");
      future.Complete(Results::UnknownError());
      co_return;
    }
    const auto failureA = [&](AreaResponse response) -> Zuq::Engine::Routine {
      return FailureA(future, std::move(response), client);
    };

    // 4. Release the area left.
    if (instanceContext_) {
      const auto release = instanceContext_->ReleaseAsFuture();
      co_await release;
      if (!ResponseExtensions::IsSuccess(release.Result())) {
        co_await failureA(release.Result());
        co_return;
      }
      instanceContext_.reset();
    }
    if (areaGone()) co_return;

    // 5. The model and the readying, side by side; the readying waits on the model itself.
    const auto model = EnsureFieldModelReady(area->ModelAssetReference());
    const auto readying = area->EnsureReadyAsFuture(model);
    co_await model;
    co_await readying;

    // 6. Keep the new area's live state only when it readied.
    const std::shared_ptr<InstanceContext>& context = readying.Result();
    const AreaResponse readied = context ? context->Response() : Results::UnknownError();
    if (!ResponseExtensions::IsSuccess(readied)) {
      co_await failureA(readied);
      co_return;
    }
    instanceContext_ = context;
    // A model that could not be made leaves the area without its world: no use going on.
    if (!ResponseExtensions::IsSuccess(model.Result().Response())) {
      co_await failureA(model.Result().Response());
      co_return;
    }
    if (areaGone()) co_return;

    // 7. Reporting needs the connection past its resource step. The attempt's mark counts as
    // well as the live state: a drop after success sets the live state back to Idle while the
    // start-up holds its suspension, and the live state alone would never get there again.
    while (connection &&
           !(connection->HasReached(ConnectingState::EnsuringExternalResources) ||
             static_cast<std::int32_t>(connection->ConnectingState()) >=
                 static_cast<std::int32_t>(ConnectingState::EnsuringExternalResources))) {
      co_await NextFrame{};
    }
    if (!connection || !client) {
      world().Log().Error("FieldAreaManager: 接続が失われました。");
      future.Complete(Results::UnknownError());
      co_return;
    }
    if (areaGone()) co_return;

    // 8. Report the area to the server and record the entry.
    const Scenes::Field::AreaId areaId = area->AreaId();
    const std::int32_t subAreaId = area->SubAreaId();
    if (areaId != Scenes::Field::AreaId::NoChange && areaId != areaId_) {
      const auto report = client->SendCurrentFieldAreaAsFuture(
          Zuqg::Protocol::Api::FieldAreaId(static_cast<std::int32_t>(areaId), subAreaId));
      co_await report;
      if (!ZuqgNetworkClient::util::FutureExtensions::IsSuccess(report)) {
        future.Complete(report->Response());
        co_return;
      }
      areaId_ = areaId;
      onAreaChanged_.Raise(areaId_);
      if (static_cast<std::uint32_t>(areaId) <= kLastRecordedAreaId) {
        if (auto* manager = connection.Get()) {
          manager->RecordAction(
              static_cast<ConnectionManager::ActionId>(
                  static_cast<std::int32_t>(ConnectionManager::ActionId::EnterAreaBase) +
                  static_cast<std::int32_t>(areaId)),
              SubAreaRemark(subAreaId));
        }
      }
    }
    if (areaGone()) co_return;

    // 9. The area's music; an area without any keeps what plays.
    const Util::AssetReferenceAudioClip bgm = area->BgmAssetReference();
    if (!Util::CatalogExtensions::IsEmpty(bgm)) {
      if (auto* audio = Audio::AudioManager::Singleton()) audio->ChangeBaseBgm(bgm);
    }
  }

  // 10. The player at the target.
  if (PositionMarker::TransportTo(markerId)) {
    co_await Zuq::Engine::WaitSeconds{kSettleSeconds};
    future.Complete(Zuqg::Protocol::Api::GeneralResponse::Success());
  } else {
    // Reported as a failure: the player is still out of the world.
    world().Log().Error("PositionMarker \"" + markerId + "\" は見つかりません。");
    future.Complete(Results::UnknownError());
  }
}

Zuq::Engine::Routine FieldAreaManager::FailureA(Util::FutureInternal<AreaResponse> future,
                                                AreaResponse response,
                                                Ref<ZuqgNetworkClient::NetworkClient> client) {
  if (auto* c = client.Get()) {
    const auto shutdown = c->ShutdownAsFuture();
    co_await shutdown;
  }
  future.Complete(std::move(response));
}

Util::Future<EnsureFieldModelReadyResult> FieldAreaManager::EnsureFieldModelReady(
    std::optional<Util::AssetReferenceSceneObject> reference) {
  Util::FutureInternal<EnsureFieldModelReadyResult> future;
  Ref<FieldAreaManager> self(this);
  StartRoutine(ModelRoutine(ResultGuard<EnsureFieldModelReadyResult>(
                                world(), future,
                                [self] {
                                  return EnsureFieldModelReadyResult(
                                      Results::UnknownError(),
                                      self ? self->model_ : Ref<Zuq::Engine::SceneObject>());
                                }),
                            std::move(reference)));
  return future;
}

Zuq::Engine::Routine FieldAreaManager::ModelRoutine(
    ResultGuard<EnsureFieldModelReadyResult> guard,
    std::optional<Util::AssetReferenceSceneObject> reference) {
  auto& future = guard.Future();
  ReleaseModel();
  if (!reference || Util::CatalogExtensions::IsEmpty(*reference)) {
    future.Complete({Results::Success(), {}});
    co_return;
  }
  auto& catalog = Zuq::Engine::AssetCatalog::Of(world());
  const Zuq::Engine::PrefabLoad load = catalog.LoadPrefabAsync(reference->AssetId());
  modelLoad_ = load;
  while (!load.IsDone()) co_await NextFrame{};
  if (!load.Succeeded()) {
    world().Log().Error("エリアモデル \"" + reference->AssetId() +
                        "\" を読み込めませんでした: " + load.Error());
    future.Complete({Results::UnknownError(), {}});
    co_return;
  }
  Zuq::Engine::SceneObject& model = catalog.Instantiate(*load.Result(), &transform());
  model_ = &model;
  // The scenes the model adds, on its root in their order; one destroyed meanwhile is not waited.
  for (AdditiveFieldRegionScene* scene : model.GetComponents<AdditiveFieldRegionScene>()) {
    const Ref<AdditiveFieldRegionScene> alive(scene);
    const auto loaded = scene->Future();
    while (alive && !loaded.IsComplete()) co_await NextFrame{};
  }
  future.Complete({Results::Success(), model_});
}

void FieldAreaManager::ReleaseModel() {
  if (auto* model = model_.Get()) world().Destroy(*model);
  model_ = nullptr;
  if (modelLoad_.Valid()) Zuq::Engine::AssetCatalog::Of(world()).Release(modelLoad_);
  modelLoad_ = {};
}

void FieldAreaManager::OnDestroyed() {
  // The model goes with the manager's object; its template reference goes back here.
  if (modelLoad_.Valid()) Zuq::Engine::AssetCatalog::Of(world()).Release(modelLoad_);
  ExclusiveComponent::OnDestroyed();
}

}  // namespace Scenes::Field
