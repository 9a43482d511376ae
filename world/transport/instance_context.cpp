/*
 * Answers a release through one future: the virtual routine hook receives it and the caller gets
 * it back, so it may be completed during the call or later by the started routine.
 */
#include "world/transport/instance_context.h"

#include <utility>

#include "foundation/constants/client_response.h"
#include "world/transport/field_region.h"

namespace Scenes::Field {

AreaResponse InstanceContext::Response() const {
  return Util::FieldRegionManagerResponse::Success();
}

std::optional<Zuq::Engine::Routine> InstanceContext::ReleaseRoutine(
    Util::FutureInternal<AreaResponse> releaseFuture) {
  releaseFuture.Complete(Util::FieldRegionManagerResponse::Success());
  return std::nullopt;
}

Util::Future<AreaResponse> InstanceContext::ReleaseAsFuture() {
  Util::FutureInternal<AreaResponse> future;
  // Without a routine nothing is started, so an override returning none must have completed the
  // future already.
  if (auto routine = ReleaseRoutine(future))
    StartWithDisconnectionHandlingSuspended(std::move(*routine));
  return future;
}

}  // namespace Scenes::Field
