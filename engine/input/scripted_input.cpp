/*
 * Turns chained script calls into queued steps and plays them into the input state. A verb on a
 * When builds a step and queues it under that point's trigger; Sample then takes the due steps out
 * of the queue each frame, writes them to the state in order and may queue the matching release
 * for a later frame. The queue is all that links the two halves, so a verb has no effect until a
 * sample finds it due.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>

namespace Zuq::Engine {

// Add stamps the step with this point's trigger, so verbs chained on one When fall due together.
// The When refers to its source and must not outlive it.
ScriptedInputSource::When& ScriptedInputSource::When::Put(Step step) {
  source_.Add(trigger_, step);
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::Press(InputButton button) {
  // Only the wish for a release is noted here. Sample queues the up step when the down acts,
  // because the frame to count from is not known before that.
  Step s(Step::Verb::Down, button);
  s.release = Step::Release::NextFrame;
  return Put(s);
}

ScriptedInputSource::When& ScriptedInputSource::When::Hold(InputButton button) {
  return Put(Step(Step::Verb::Down, button));
}

// The time counts from the frame in which the down acts, not from the trigger. With 0 seconds, a
// down in frame n has its up due in frame n + 1 and acting in n + 2, one frame later than Press.
ScriptedInputSource::When& ScriptedInputSource::When::HoldFor(InputButton button, double seconds) {
  Step s(Step::Verb::Down, button);
  s.release = Step::Release::After;
  s.after = TimeSpan::FromSeconds(seconds);
  return Put(s);
}

ScriptedInputSource::When& ScriptedInputSource::When::Release(InputButton button) {
  return Put(Step(Step::Verb::Up, button));
}

ScriptedInputSource::When& ScriptedInputSource::When::Move(Vec2 mousePosition) {
  return Put(Step(Step::Verb::Move, 0, 0, 0, mousePosition));
}

ScriptedInputSource::When& ScriptedInputSource::When::Scroll(Vec2 delta) {
  // The delta travels in the step's position field, which Sample adds to the scroll.
  return Put(Step(Step::Verb::Scroll, 0, 0, 0, delta));
}

ScriptedInputSource::When& ScriptedInputSource::When::Touch(int fingerId, Vec2 position) {
  return Put(Step(Step::Verb::Touch, fingerId, 0, 0, position));
}

ScriptedInputSource::When& ScriptedInputSource::When::Lift(int fingerId) {
  return Put(Step(Step::Verb::Lift, fingerId, 0, 0));
}

ScriptedInputSource::When& ScriptedInputSource::When::JoystickAxis(int joystick, int axis,
                                                                   float value) {
  return Put(Step(Step::Verb::JoystickAxis, joystick, axis, value));
}

ScriptedInputSource::When& ScriptedInputSource::When::CustomAxis(int controller, int axis,
                                                                 float value) {
  return Put(Step(Step::Verb::CustomAxis, controller, axis, value));
}

void ScriptedInputSource::Add(const When::Trigger& trigger, Step step) {
  step.trigger = trigger;
  steps_.push_back(step);
}

bool ScriptedInputSource::Due(const When::Trigger& trigger, const FrameTime& frame) {
  switch (trigger.kind) {
    case When::Trigger::Kind::Next:
      return true;
    case When::Trigger::Kind::Frame:
      // At or after, not equal: a step given for a frame that has already passed acts in the next
      // sample instead of waiting forever.
      return frame.frameCount >= trigger.frame;
    case When::Trigger::Kind::Time:
      return frame.time >= trigger.time;
  }
  return true;
}

// An index out of range is ignored for keys and mouse buttons. A joystick or custom controller is
// added to the state when first named.
void ScriptedInputSource::SetButton(InputState& state, const InputButton& b, bool down) {
  switch (b.device) {
    case InputButton::Device::Key:
      if (b.index >= 0 && static_cast<std::size_t>(b.index) < kKeyCount) {
        state.keys[static_cast<std::size_t>(b.index)] = down;
      }
      break;
    case InputButton::Device::Mouse:
      if (b.index >= 0 && b.index < kMouseButtonCount) {
        state.mouseButtons[static_cast<std::size_t>(b.index)] = down;
      }
      break;
    case InputButton::Device::Joystick:
      state.JoystickOrAdd(b.id).SetButton(b.index, down);
      break;
    case InputButton::Device::Custom:
      state.CustomControllerOrAdd(b.id).SetButton(b.index, down);
      break;
  }
}

void ScriptedInputSource::Sample(const FrameTime& frame, InputState& state) {
  // Scroll is an amount per frame, so it starts from zero in each sample; two due steps of {0, 1}
  // add up to {0, 2}.
  state.mouseScroll = {};
  std::vector<Step> due;
  std::vector<Step> later;
  for (Step& s : steps_) (Due(s.trigger, frame) ? due : later).push_back(s);
  // The waiting steps go back before the due ones act, since acting may append releases to the
  // queue. Those land behind steps that already wait and are not looked at again in this sample.
  steps_ = std::move(later);

  for (const Step& s : due) {
    switch (s.verb) {
      case Step::Verb::Down: {
        SetButton(state, s.button, true);
        Step up(Step::Verb::Up, s.button);
        if (s.release == Step::Release::NextFrame) {
          up.trigger = {When::Trigger::Kind::Frame, frame.frameCount + 1, {}};
          steps_.push_back(up);
        } else if (s.release == Step::Release::After) {
          // Measured from this frame: a down at 0.1 s with 0.2 s to hold gives an up due at 0.3 s.
          up.trigger = {When::Trigger::Kind::Time, 0, frame.time + s.after};
          up.upNextFrame = true;
          steps_.push_back(up);
        }
        break;
      }
      case Step::Verb::Up:
        // A timed up leaves the button down in the frame where it falls due and queues a plain up
        // for the next. The new step lacks the flag, so it does release the button.
        if (s.upNextFrame) {
          Step up(Step::Verb::Up, s.button);
          up.trigger = {When::Trigger::Kind::Frame, frame.frameCount + 1, {}};
          steps_.push_back(up);
        } else {
          SetButton(state, s.button, false);
        }
        break;
      case Step::Verb::Move:
        state.mousePosition = {s.position.x, s.position.y, 0};
        break;
      case Step::Verb::Scroll:
        state.mouseScroll = state.mouseScroll + s.position;
        break;
      case Step::Verb::Touch:
        state.PutTouch(s.id, s.position);
        break;
      case Step::Verb::Lift:
        state.LiftTouch(s.id);
        break;
      case Step::Verb::JoystickAxis:
        state.JoystickOrAdd(s.id).SetAxis(s.element, s.value);
        break;
      case Step::Verb::CustomAxis:
        state.CustomControllerOrAdd(s.id).SetAxis(s.element, s.value);
        break;
    }
  }
}

}  // namespace Zuq::Engine
