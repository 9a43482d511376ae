/*
 * On its first frame, destroys either its whole scene object or just the input initializers beside
 * it and then itself; destroyObject takes precedence.
 */
#include "foundation/input/additional_input_initializer.h"

#include "engine/input/input_components.h"
#include "engine/world.h"

namespace Util {

void AdditionalInputInitializer::OnFirstFrame() {
  if (destroyObject) {
    world().Destroy(sceneObject());
  } else if (destroyInitializers) {
    for (auto* initializer : sceneObject().GetComponents<Zuq::Engine::InputInitializer>()) {
      world().Destroy(*initializer);
    }
    world().Destroy(*this);
  }
}

}  // namespace Util
