#include "engine/input/scripted_input.h"

#include <algorithm>

namespace Zuq::Engine {


ScriptedInputSource::When& ScriptedInputSource::When::Press(InputButton button) {
  Step s(Step::Verb::Down, button);
  s.release = Step::Release::NextFrame;
  source_.Add(trigger_, s);
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::Hold(InputButton button) {
  source_.Add(trigger_, Step(Step::Verb::Down, button));
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::HoldFor(InputButton button,
                                                              double seconds) {
  Step s(Step::Verb::Down, button);
  s.release = Step::Release::After;
  s.after = TimeSpan::FromSeconds(seconds);
  source_.Add(trigger_, s);
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::Release(InputButton button) {
  source_.Add(trigger_, Step(Step::Verb::Up, button));
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::Move(Vec2 mousePosition) {
  Step s(Step::Verb::Move);
  s.position = mousePosition;
  source_.Add(trigger_, s);
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::Scroll(Vec2 delta) {
  Step s(Step::Verb::Scroll);
  s.position = delta;
  source_.Add(trigger_, s);
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::Touch(int fingerId, Vec2 position) {
  Step s(Step::Verb::Touch);
  s.id = fingerId;
  s.position = position;
  source_.Add(trigger_, s);
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::Lift(int fingerId) {
  Step s(Step::Verb::Lift);
  s.id = fingerId;
  source_.Add(trigger_, s);
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::JoystickAxis(int joystick, int axis,
                                                                   float value) {
  Step s(Step::Verb::JoystickAxis);
  s.id = joystick;
  s.element = axis;
  s.value = value;
  source_.Add(trigger_, s);
  return *this;
}

ScriptedInputSource::When& ScriptedInputSource::When::CustomAxis(int controller, int axis,
                                                                 float value) {
  Step s(Step::Verb::CustomAxis);
  s.id = controller;
  s.element = axis;
  s.value = value;
  source_.Add(trigger_, s);
  return *this;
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
      return frame.frameCount >= trigger.frame;
    case When::Trigger::Kind::Time:
      return frame.time >= trigger.time;
  }
  return true;
}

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
  state.mouseScroll = {};
  std::vector<Step> due;
  std::vector<Step> later;
  for (Step& s : steps_) (Due(s.trigger, frame) ? due : later).push_back(s);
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
          up.trigger = {When::Trigger::Kind::Time, 0, frame.time + s.after};
          steps_.push_back(up);
        }
        break;
      }
      case Step::Verb::Up:
        SetButton(state, s.button, false);
        break;
      case Step::Verb::Move:
        state.mousePosition = {s.position.x, s.position.y, 0};
        break;
      case Step::Verb::Scroll:
        state.mouseScroll = state.mouseScroll + s.position;
        break;
      case Step::Verb::Touch: {
        auto it = std::find_if(state.touches.begin(), state.touches.end(),
                               [&](const Zuq::Engine::Touch& t) { return t.fingerId == s.id; });
        if (it == state.touches.end()) {
          state.touches.push_back({s.id, s.position, TouchPhase::Began});
        } else {
          it->position = s.position;
        }
        break;
      }
      case Step::Verb::Lift:
        std::erase_if(state.touches,
                      [&](const Zuq::Engine::Touch& t) { return t.fingerId == s.id; });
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
