#pragma once

// Raw device input, sampled once per frame in the platform phase: keys, mouse buttons and
// position, touches, joystick and custom-controller elements, and the system pointer's
// visibility. A frame reads one snapshot and the one before it, so "went down this frame" is
// the same for every reader of the frame. Main thread only.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/time.h"

namespace Zuq::Engine {

// Keys by name; the names are also the keys' names in input-map configuration.
// clang-format off
#define ZUQ_ENGINE_KEYS(KEY)                                                                   \
  KEY(A) KEY(B) KEY(C) KEY(D) KEY(E) KEY(F) KEY(G) KEY(H) KEY(I) KEY(J) KEY(K) KEY(L) KEY(M)   \
  KEY(N) KEY(O) KEY(P) KEY(Q) KEY(R) KEY(S) KEY(T) KEY(U) KEY(V) KEY(W) KEY(X) KEY(Y) KEY(Z)   \
  KEY(Alpha0) KEY(Alpha1) KEY(Alpha2) KEY(Alpha3) KEY(Alpha4) KEY(Alpha5) KEY(Alpha6)          \
  KEY(Alpha7) KEY(Alpha8) KEY(Alpha9)                                                          \
  KEY(F1) KEY(F2) KEY(F3) KEY(F4) KEY(F5) KEY(F6) KEY(F7) KEY(F8) KEY(F9) KEY(F10) KEY(F11)    \
  KEY(F12)                                                                                     \
  KEY(UpArrow) KEY(DownArrow) KEY(LeftArrow) KEY(RightArrow)                                   \
  KEY(Space) KEY(Return) KEY(Escape) KEY(Tab) KEY(Backspace) KEY(Delete) KEY(Insert) KEY(Home) \
  KEY(End) KEY(PageUp) KEY(PageDown)                                                           \
  KEY(LeftShift) KEY(RightShift) KEY(LeftControl) KEY(RightControl) KEY(LeftAlt) KEY(RightAlt) \
  KEY(Comma) KEY(Period) KEY(Slash) KEY(Semicolon) KEY(Quote) KEY(LeftBracket)                 \
  KEY(RightBracket) KEY(Minus) KEY(Equals) KEY(BackQuote) KEY(Backslash)                       \
  KEY(Menu)
// clang-format on

enum class Key : std::uint8_t {
#define ZUQ_ENGINE_KEY_ENUM(name) name,
  ZUQ_ENGINE_KEYS(ZUQ_ENGINE_KEY_ENUM)
#undef ZUQ_ENGINE_KEY_ENUM
      Count
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);
inline constexpr int kMouseButtonCount = 5;

std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  TouchPhase phase = TouchPhase::Began;  // set by RawInput when it samples
};

// The elements of one joystick or custom controller: axes in [-1, 1] and buttons.
struct DeviceState {
  int id = 0;
  std::vector<float> axes;
  std::vector<bool> buttons;

  float Axis(int index) const;
  bool Button(int index) const;
  void SetAxis(int index, float value);
  void SetButton(int index, bool pressed);
};

// Everything a source reports for one frame.
struct InputState {
  std::bitset<kKeyCount> keys;
  std::bitset<kMouseButtonCount> mouseButtons;
  Vec3 mousePosition;  // pixels from the bottom-left corner; z is 0
  Vec2 mouseScroll;    // this frame's wheel movement
  std::vector<Touch> touches;
  std::vector<DeviceState> joysticks;
  std::vector<DeviceState> customControllers;

  DeviceState* Joystick(int id);
  DeviceState* CustomController(int id);
  const DeviceState* Joystick(int id) const;
  const DeviceState* CustomController(int id) const;
  // Puts a finger down, or moves one that is down; lifting an absent finger does nothing.
  void PutTouch(int fingerId, Vec2 position);
  void LiftTouch(int fingerId);
  bool HasTouch(int fingerId) const;
  DeviceState& JoystickOrAdd(int id);
  DeviceState& CustomControllerOrAdd(int id);
};

// Where the frame's input comes from: the program's devices, or a script in tests.
class IInputSource {
 public:
  virtual ~IInputSource() = default;
  // Fills `state` (which holds the previous frame's report) for the frame that starts now.
  virtual void Sample(const FrameTime& frame, InputState& state) = 0;
  // Shows or hides the system pointer over the program's window.
  virtual void SetPointerVisible(bool visible) { (void)visible; }
};

// The program's source: the platform layer (or the program itself) posts device events as they
// happen and each sample applies those posted since the last one. A key that goes down and up
// again between two samples is reported held for one frame, so no press is lost.
class ProgramInputSource final : public IInputSource {
 public:
  void KeyDown(Key key);
  void KeyUp(Key key);
  void MouseButtonDown(int button);
  void MouseButtonUp(int button);
  void MouseMove(Vec2 position);
  void MouseScroll(Vec2 delta);
  void TouchDown(int fingerId, Vec2 position);  // also a move of a finger already down
  void TouchUp(int fingerId);
  void JoystickAxis(int joystick, int axis, float value);
  void JoystickButton(int joystick, int button, bool pressed);
  void CustomAxis(int controller, int axis, float value);
  void CustomButton(int controller, int button, bool pressed);

  void Sample(const FrameTime& frame, InputState& state) override;
  void SetPointerVisible(bool visible) override { pointerVisible_ = visible; }
  bool PointerVisible() const { return pointerVisible_; }

 private:
  struct Posted {
    enum class Kind {
      Key,
      MouseButton,
      MouseMove,
      MouseScroll,
      Touch,
      JoystickAxis,
      JoystickButton,
      CustomAxis,
      CustomButton
    };
    Kind kind;
    int device = 0;  // key, button, finger or controller id
    int element = 0;
    bool down = false;
    float value = 0;
    Vec2 position;
  };
  std::vector<Posted> posted_;
  std::vector<Posted> deferred_;  // releases of presses that began since the last sample
  bool pointerVisible_ = true;
};

class RawInput {
 public:
  RawInput();

  // Takes the frame's snapshot; the world's input system calls it once per frame.
  void Sample(IInputSource& source, const FrameTime& frame);

  bool GetKey(Key key) const { return current_.keys[Index(key)]; }
  bool GetKeyDown(Key key) const { return GetKey(key) && !previous_.keys[Index(key)]; }
  bool GetKeyUp(Key key) const { return !GetKey(key) && previous_.keys[Index(key)]; }

  // Buttons outside 0..4 read as not pressed.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec3 MousePosition() const { return current_.mousePosition; }
  // The pointer's movement since the previous frame.
  Vec2 MouseDelta() const;
  Vec2 MouseScroll() const { return current_.mouseScroll; }

  // The fingers on the screen, each with its phase against the previous frame.
  const std::vector<Touch>& Touches() const { return current_.touches; }

  // None when the device reports nothing this frame.
  const DeviceState* Joystick(int id) const { return current_.Joystick(id); }
  const DeviceState* CustomController(int id) const { return current_.CustomController(id); }

  const InputState& Current() const { return current_; }
  const InputState& Previous() const { return previous_; }

  bool PointerVisible() const { return pointerVisible_; }
  // Applied to the source at once and kept for readers.
  void SetPointerVisible(bool visible);
  // Set by the input system: where SetPointerVisible goes.
  void Attach(IInputSource* source) { source_ = source; }

 private:
  static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

  InputState current_;
  InputState previous_;
  IInputSource* source_ = nullptr;
  bool pointerVisible_ = true;
};

}  // namespace Zuq::Engine
