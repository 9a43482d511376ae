#pragma once

// An area the player can enter, as data made with the build: its id, model and music. Readying
// it yields its InstanceContext. Areas without state of their own use FieldRegionSimple; event
// areas derive their own region (a sub-area id, a readying routine) and context.
//
// Readying and release routines run on the shared host (StaticRoutineExecutor), so they outlive
// any scene component, inside a suspension of the connection manager's disconnection handling:
// a drop noticed meanwhile is handled when the last such routine has ended.

#include <cstdint>
#include <optional>

#include "engine/math.h"
#include "engine/routine.h"
#include "engine/settings_asset.h"
#include "foundation/async/future.h"
#include "foundation/core/asset_references.h"
#include "world/transport/area_information.h"
#include "world/transport/instance_context.h"

namespace Scenes::Field {

class FieldRegion : public Zuq::Engine::SettingsAsset, public IAreaInformation {
 public:
  // Set per asset.
  Scenes::Field::AreaId areaId = Scenes::Field::AreaId::NoChange;
  Util::AssetReferenceSceneObject fieldModel;
  Util::AssetReferenceAudioClip bgm;

  // The 3 x 3 grid around a room on the ground plane, centre first.
  static constexpr float IsolationOffsetX[9] = {0, 1, 1, 0, -1, -1, -1, 0, 1};
  static constexpr float IsolationOffsetZ[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};

  // ---- IAreaInformation
  Scenes::Field::AreaId AreaId() const override { return areaId; }
  std::int32_t SubAreaId() const override { return 0; }
  Util::AssetReferenceAudioClip BgmAssetReference() const override { return bgm; }
  std::optional<Util::AssetReferenceSceneObject> ModelAssetReference() const override {
    return fieldModel;
  }
  // Calls EnsureReadyRoutine and runs the routine it returns, if any, under the suspension of
  // disconnection handling; the future completes when the routine completes it.
  ContextFuture EnsureReadyAsFuture(ModelFuture modelFuture) final;

  // Where copy `index` of a room sits: cell index mod 9 of the grid of spacing `distance`, one
  // `distance` higher for every further nine. std::out_of_range for a negative index.
  static Zuq::Engine::Vec3 GetIsolationOffset(int index, float distance);

 protected:
  // Completes `contextFuture` itself or returns the routine that will (waiting on `modelFuture`
  // before it touches the model); the base completes it with a plain context at once and
  // returns none.
  virtual std::optional<Zuq::Engine::Routine> EnsureReadyRoutine(
      Util::FutureInternal<std::shared_ptr<InstanceContext>> contextFuture,
      ModelFuture modelFuture);
};

// An area with nothing of its own.
class FieldRegionSimple final : public FieldRegion {};

// Runs `routine` to its end on the shared host while the connection manager's disconnection
// handling is suspended; it resumes on every exit of the routine (its end, a throw, a stop).
// Without a connection manager the routine runs alone.
void StartWithDisconnectionHandlingSuspended(Zuq::Engine::Routine routine);

}  // namespace Scenes::Field
