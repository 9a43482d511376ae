#pragma once

// An area as a destination of the area transport: its ids, its music and model, and how it
// readies itself once the player goes there. Field regions implement it, and so does the area
// manager's empty area (no area at all).

#include <cstdint>
#include <memory>
#include <optional>

#include "comm/message.h"
#include "engine/object.h"
#include "engine/scene_object.h"
#include "foundation/async/future.h"
#include "foundation/core/asset_references.h"
#include "world/transport/area_id.h"

namespace Scenes::Field {

class InstanceContext;

// A response of a server or of the client itself, passed on as it came.
using AreaResponse = std::shared_ptr<const Zuq::Comm::Response>;

// What the model step of the transport delivers: FieldRegionManagerResponse's Success or
// UnknownError, and the instantiated model (none without a model, or when instantiating failed).
class EnsureFieldModelReadyResult {
 public:
  EnsureFieldModelReadyResult() = default;
  EnsureFieldModelReadyResult(AreaResponse response,
                              Zuq::Engine::Ref<Zuq::Engine::SceneObject> model)
      : response_(std::move(response)), model_(std::move(model)) {}

  const AreaResponse& Response() const { return response_; }
  Zuq::Engine::SceneObject* Model() const { return model_.Get(); }

 private:
  AreaResponse response_;
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> model_;
};

using ModelFuture = Util::Future<EnsureFieldModelReadyResult>;
using ContextFuture = Util::Future<std::shared_ptr<InstanceContext>>;

class IAreaInformation {
 public:
  virtual ~IAreaInformation() = default;

  virtual Scenes::Field::AreaId AreaId() const = 0;
  virtual std::int32_t SubAreaId() const = 0;
  // The area's music; an empty reference keeps whatever plays.
  virtual Util::AssetReferenceAudioClip BgmAssetReference() const = 0;
  // The area's model; none (or an empty reference) for an area without one.
  virtual std::optional<Util::AssetReferenceSceneObject> ModelAssetReference() const = 0;
  // Starts readying the area beside the model load, whose future it gets; the result is the
  // area's live state, whose Response says whether readying succeeded.
  virtual ContextFuture EnsureReadyAsFuture(ModelFuture modelFuture) = 0;
};

}  // namespace Scenes::Field
