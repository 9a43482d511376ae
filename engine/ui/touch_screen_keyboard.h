#pragma once

// The platform's soft keyboard as data: whether it is shown, and whether its own input line
// above the keys is hidden (the program's field shows the text instead). The platform sets
// `visible`; headless nothing does, so a test sets what it needs. Main thread only.
//
// IPlatformBridge is the way to the platform's own window: set as a world service by a program
// that has one (none headless).

namespace Zuq::Engine {

class World;

struct RectInt {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class IPlatformBridge {
 public:
  virtual ~IPlatformBridge() = default;
  // The part of the display the program's view is not covered in, in pixels. Throws
  // std::runtime_error when the platform cannot tell.
  virtual RectInt VisibleDisplayFrame() = 0;
};

class TouchScreenKeyboard {
 public:
  static TouchScreenKeyboard& Of(World& world);

  bool visible = false;
  bool hideInput = false;
};

}  // namespace Zuq::Engine
