/*
 * Passes a component's requests on to its scene object and, through it, to the world and the
 * world's routines. Apart from Name, these methods need `object_` to be set.
 */
#include "engine/component.h"

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {

Transform& Component::transform() const {
  return object_->transform();
}
World& Component::world() const {
  return object_->world();
}
const std::string& Component::Name() const {
  // Without an object, the name falls back to the component's own.
  return object_ ? object_->Name() : Object::Name();
}

void Component::SetEnabled(bool enabled) {
  world().SetEnabled(*this, enabled);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return world().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle, StopMode mode) {
  world().Routines().Stop(handle, mode);
}

void Component::StopAllRoutines(StopMode mode) {
  world().Routines().StopAll(*this, mode);
}

}  // namespace Zuq::Engine
