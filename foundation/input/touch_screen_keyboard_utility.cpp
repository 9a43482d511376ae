/*
 * Computes the covered height afresh on each call, asking the bridge only after the keyboard is
 * known to be visible.
 */
#include "foundation/input/touch_screen_keyboard_utility.h"

#include <algorithm>
#include <exception>

#include "engine/screen.h"
#include "engine/ui/touch_screen_keyboard.h"
#include "engine/world.h"

namespace Util {

float TouchScreenKeyboardUtility::Height(Zuq::Engine::World& world) {
  if (!Zuq::Engine::TouchScreenKeyboard::Of(world).visible) return 0;
  auto* bridge = world.FindService<Zuq::Engine::IPlatformBridge>();
  if (!bridge) return 0;
  // A bridge exception derived from std::exception becomes 0, so callers need no handling of their
  // own.
  try {
    Zuq::Engine::RectInt frame = bridge->VisibleDisplayFrame();
    int covered = Zuq::Engine::Screen::Of(world).Height() - frame.height;
    // A frame taller than the screen, say 1000 against 600, gives -400 and is raised to 0.
    return static_cast<float>(std::max(covered, 0));
  } catch (const std::exception&) {
    return 0;
  }
}

float TouchScreenKeyboardUtility::Height() {
  return Height(Zuq::Engine::World::Current());
}

}  // namespace Util
