#pragma once

// The one road of every change of area. The manager parks the local player out of the world,
// releases the live state of the area left, swaps the area model (loaded by catalogue key with
// the scenes it adds), lets the new area ready itself, reports the area to the API server,
// records the entry, switches the music and places the player at a named PositionMarker. Given
// no area it only moves the player to another marker.
//
// Transports run one at a time, in call order: a transport started while another runs waits
// for it to end before it parks the player. Each completes its future exactly once. Main thread
// only; the transports are routines of the manager and stop with it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/asset_catalog.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "foundation/async/future.h"
#include "foundation/core/asset_references.h"
#include "foundation/core/exclusive_component.h"
#include "world/transport/area_information.h"
#include "world/transport/field_region.h"
#include "world/transport/instance_context.h"
#include "world/transport/position_marker.h"

namespace ZuqgNetworkClient {
class NetworkClient;
}

namespace Scenes::Field {

class FieldAreaManager : public Util::ExclusiveComponent<FieldAreaManager> {
 public:
  using EnsureFieldModelReadyResult = Scenes::Field::EnsureFieldModelReadyResult;
  using AreaChangedEvent = Zuq::Engine::Event<Scenes::Field::AreaId>;
  using Token = AreaChangedEvent::Token;

  // The absence of an area: no ids, music or model; readying gives a plain context at once.
  class EmptyAreaInformation final : public IAreaInformation {
   public:
    Scenes::Field::AreaId AreaId() const override { return Scenes::Field::AreaId::NoChange; }
    std::int32_t SubAreaId() const override { return 0; }
    Util::AssetReferenceAudioClip BgmAssetReference() const override { return {}; }
    std::optional<Util::AssetReferenceSceneObject> ModelAssetReference() const override {
      return std::nullopt;
    }
    ContextFuture EnsureReadyAsFuture(ModelFuture modelFuture) override;
  };

  // Scene values.
  std::string initialPositionMarkerId;
  Zuq::Engine::Ref<FieldRegion> initialFieldRegion;
  Zuq::Engine::Ref<PositionMarker> outOfWorld;

  FieldAreaManager() = default;

  // The last area reported to the server; NoChange until the first report, never reset.
  Scenes::Field::AreaId AreaId() const { return areaId_; }

  // Subscribes, then calls the listener once at once with the current AreaId. Listeners are
  // called after each successful report with the new area.
  Token AddOnAreaChanged(std::function<void(Scenes::Field::AreaId)> listener);
  void RemoveOnAreaChanged(Token token) { onAreaChanged_.Remove(token); }

  // Moves the local player to the marker `markerId`, through `area` when one is given (none:
  // within the current area). Starts at once; no fade.
  Util::Future<AreaResponse> TransportToAsFuture(std::string markerId, IAreaInformation* area);
  // TransportToAsFuture under a screen fade (with the music faded too when the area has music),
  // showing the error dialog when it fails.
  void TransportTo(std::string markerId, IAreaInformation* area);
  // To initialPositionMarkerId through initialFieldRegion.
  Util::Future<AreaResponse> TransportToInitialPositionAsFuture();
  // To the out-of-world marker through the empty area: the current area is released and its
  // model destroyed.
  Util::Future<AreaResponse> ExitFromCurrentRegionAsFuture();
  // Replaces the held model by an instance of `reference` (none or empty: no model) under the
  // manager's object, once the scenes it adds are loaded.
  Util::Future<EnsureFieldModelReadyResult> EnsureFieldModelReady(
      std::optional<Util::AssetReferenceSceneObject> reference);

  // What the manager holds, for the area code and tests.
  const std::shared_ptr<InstanceContext>& CurrentInstanceContext() const {
    return instanceContext_;
  }
  Zuq::Engine::SceneObject* Model() const { return model_.Get(); }
  IAreaInformation& EmptyArea() { return areaEmpty_; }

 protected:
  void OnDestroyed() override;

 private:
  template <class T>
  class ResultGuard;
  class TransportGuard;

  // The guards are parameters, so they complete their futures even when a routine never ran.
  Zuq::Engine::Routine TransportRoutine(TransportGuard guard, std::string markerId,
                                        IAreaInformation* area);
  // Shuts the client down, waits for it, then completes with `response`.
  Zuq::Engine::Routine FailureA(Util::FutureInternal<AreaResponse> future, AreaResponse response,
                                Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient> client);
  Zuq::Engine::Routine ModelRoutine(ResultGuard<EnsureFieldModelReadyResult> guard,
                                    std::optional<Util::AssetReferenceSceneObject> reference);
  void ReleaseModel();

  AreaChangedEvent onAreaChanged_;
  std::shared_ptr<InstanceContext> instanceContext_;
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> model_;
  Zuq::Engine::PrefabLoad modelLoad_;
  Scenes::Field::AreaId areaId_ = Scenes::Field::AreaId::NoChange;
  EmptyAreaInformation areaEmpty_;
  // Transports in call order; the front one runs.
  std::deque<std::uint64_t> transports_;
  std::uint64_t nextTicket_ = 0;
};

}  // namespace Scenes::Field
