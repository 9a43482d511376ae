#pragma once

// How much of the screen the soft keyboard covers.

namespace Zuq::Engine {
class World;
}

namespace Util {

class TouchScreenKeyboardUtility {
 public:
  TouchScreenKeyboardUtility() = delete;

  // The height in pixels the visible soft keyboard covers: the screen height less the height of
  // the display frame the platform bridge reports as visible. 0 while no soft keyboard is shown,
  // without a bridge, or when the bridge fails; never below 0.
  static float Height(Zuq::Engine::World& world);
  static float Height();
};

}  // namespace Util
