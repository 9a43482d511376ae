#pragma once

// The live state of the area the player is in, from the end of its readying until its release.
// The plain context is what every area without state of its own gets; event areas derive their
// own to carry the state their readying built and to undo it on release.

#include <optional>

#include "engine/routine.h"
#include "foundation/async/future.h"
#include "world/transport/area_information.h"

namespace Scenes::Field {

class InstanceContext {
 public:
  InstanceContext() = default;
  virtual ~InstanceContext() = default;

  // Whether readying succeeded; the plain context always did.
  virtual AreaResponse Response() const;
  // Completes `releaseFuture` itself or returns the routine that will; the plain context
  // completes it with success at once and returns none.
  virtual std::optional<Zuq::Engine::Routine> ReleaseRoutine(
      Util::FutureInternal<AreaResponse> releaseFuture);

  // Releases the area: the release routine, when there is one, runs on the shared host with
  // disconnection handling held off until it ends.
  Util::Future<AreaResponse> ReleaseAsFuture();
};

}  // namespace Scenes::Field
