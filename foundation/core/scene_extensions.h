#pragma once

// Helpers the scene code calls as if they were operations of engine types.

#include <functional>
#include <string_view>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/transform.h"

namespace Util {

namespace TransformExtensions {
// The first transform named `name` in pre-order: `transform` itself, then each child's subtree
// in order; none when there is none.
Zuq::Engine::Transform* FindInChildren(Zuq::Engine::Transform& transform, std::string_view name);
}  // namespace TransformExtensions

namespace ComponentExtensions {
// Runs `action` (when there is one) at the end of this frame, by a routine on `component` that
// ends with it: a component that goes first never calls it.
Zuq::Engine::RoutineHandle ExecuteAtEndOfFrame(Zuq::Engine::Component& component,
                                               std::function<void()> action);
}  // namespace ComponentExtensions

}  // namespace Util
