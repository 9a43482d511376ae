/*
 * Keeps the soft keyboard's state in the world's statics, not in a global.
 */
#include "engine/ui/touch_screen_keyboard.h"

#include "engine/world.h"

namespace Zuq::Engine {

TouchScreenKeyboard& TouchScreenKeyboard::Of(World& world) {
  return world.Statics<TouchScreenKeyboard>();
}

}  // namespace Zuq::Engine
