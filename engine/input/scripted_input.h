#pragma once

// A source of input driven by a script, for tests. Each verb acts at a point of the script: the
// next sample (the verbs of the source itself), the sample of a given frame, or the first sample
// at or after a given game time:
//
//   input.Press(Key::Space);                          // down in the next frame, up in the one
//   after input.AtSeconds(1.0).HoldFor(Key::W, 0.5);        // held from 1 s through the first
//   frame at
//                                                     // or after 1.5 s, up in the next
//   input.AtFrame(10).Move({4, 2}).Touch(0, {5, 5});  // the sample of frame 10
//
// Verbs due in the same sample act in the order they were given.

#include <cstdint>
#include <vector>

#include "engine/input/raw_input.h"

namespace Zuq::Engine {

// A button of some device: a key, a mouse button, or a button of a joystick or custom
// controller.
struct InputButton {
  enum class Device { Key, Mouse, Joystick, Custom };
  Device device = Device::Key;
  int id = 0;  // the controller's id (joystick and custom controller)
  int index = 0;

  InputButton(Key key) : device(Device::Key), index(static_cast<int>(key)) {}
  static InputButton Mouse(int button) { return InputButton(Device::Mouse, 0, button); }
  static InputButton Joystick(int joystick, int button) {
    return InputButton(Device::Joystick, joystick, button);
  }
  static InputButton Custom(int controller, int button) {
    return InputButton(Device::Custom, controller, button);
  }

 private:
  InputButton(Device d, int i, int n) : device(d), id(i), index(n) {}
};

class ScriptedInputSource final : public IInputSource {
  struct Step;

 public:
  class When {
   public:
    // Down in the frame of this point, up in the next.
    When& Press(InputButton button);
    // Down from this point until released.
    When& Hold(InputButton button);
    // Down from this point and held through the first frame at least `seconds` of game time
    // later (so a timed press of `seconds` is seen); up in the frame after that.
    When& HoldFor(InputButton button, double seconds);
    When& Release(InputButton button);
    When& Move(Vec2 mousePosition);
    When& Scroll(Vec2 delta);
    // Puts a finger down, or moves one that is down.
    When& Touch(int fingerId, Vec2 position);
    When& Lift(int fingerId);
    When& JoystickAxis(int joystick, int axis, float value);
    When& CustomAxis(int controller, int axis, float value);

   private:
    friend class ScriptedInputSource;
    struct Trigger {
      enum class Kind { Next, Frame, Time } kind = Kind::Next;
      std::int64_t frame = 0;
      TimeSpan time{};
    };
    When(ScriptedInputSource& source, Trigger trigger) : source_(source), trigger_(trigger) {}
    When& Put(Step step);

    ScriptedInputSource& source_;
    Trigger trigger_;
  };

  When Now() { return When(*this, {}); }
  When AtFrame(std::int64_t frameCount) {
    return When(*this, {When::Trigger::Kind::Frame, frameCount, {}});
  }
  When AtSeconds(double gameSeconds) {
    return When(*this, {When::Trigger::Kind::Time, 0, TimeSpan::FromSeconds(gameSeconds)});
  }

  // The verbs at the next sample.
  When Press(InputButton b) { return Now().Press(b); }
  When Hold(InputButton b) { return Now().Hold(b); }
  When HoldFor(InputButton b, double s) { return Now().HoldFor(b, s); }
  When Release(InputButton b) { return Now().Release(b); }
  When Move(Vec2 p) { return Now().Move(p); }
  When Touch(int finger, Vec2 p) { return Now().Touch(finger, p); }
  When Lift(int finger) { return Now().Lift(finger); }
  When JoystickAxis(int j, int axis, float v) { return Now().JoystickAxis(j, axis, v); }

  // Verbs not yet acted on.
  std::size_t Pending() const { return steps_.size(); }
  bool PointerVisible() const { return pointerVisible_; }

  void Sample(const FrameTime& frame, InputState& state) override;
  void SetPointerVisible(bool visible) override { pointerVisible_ = visible; }

 private:
  struct Step {
    enum class Verb { Down, Up, Move, Scroll, Touch, Lift, JoystickAxis, CustomAxis };
    enum class Release { Never, NextFrame, After };  // of a Down
    explicit Step(Verb v, InputButton b = Key::A) : verb(v), button(b) {}
    Step(Verb v, int i, int e, float x, Vec2 p = {})
        : verb(v), button(Key::A), position(p), id(i), element(e), value(x) {}
    When::Trigger trigger;
    Verb verb;
    InputButton button;
    Vec2 position;
    int id = 0;
    int element = 0;
    float value = 0;
    Release release = Release::Never;
    bool upNextFrame = false;  // an Up that, once due, acts in the following frame
    TimeSpan after{};
  };
  void Add(const When::Trigger& trigger, Step step);
  static bool Due(const When::Trigger& trigger, const FrameTime& frame);
  static void SetButton(InputState& state, const InputButton& button, bool down);

  std::vector<Step> steps_;
  bool pointerVisible_ = true;
};

}  // namespace Zuq::Engine
