#include "foundation/core/scene_extensions.h"

#include <utility>

#include "engine/scene_object.h"

namespace Util {

namespace TransformExtensions {

Zuq::Engine::Transform* FindInChildren(Zuq::Engine::Transform& transform, std::string_view name) {
  if (transform.sceneObject().Name() == name) return &transform;
  for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
    if (auto* found = FindInChildren(transform.Child(i), name)) return found;
  }
  return nullptr;
}

}  // namespace TransformExtensions

namespace ComponentExtensions {

namespace {
Zuq::Engine::Routine AtEndOfFrame(std::function<void()> action) {
  co_await Zuq::Engine::EndOfFrame{};
  if (action) action();
}
}  // namespace

Zuq::Engine::RoutineHandle ExecuteAtEndOfFrame(Zuq::Engine::Component& component,
                                               std::function<void()> action) {
  return component.StartRoutine(AtEndOfFrame(std::move(action)));
}

}  // namespace ComponentExtensions

}  // namespace Util
