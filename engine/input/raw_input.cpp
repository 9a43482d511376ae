/*
 * Turns posted device events into one input state per frame and answers what changed between two
 * frames. ProgramInputSource queues events as they are posted; its Sample applies them in order to
 * the state it is handed, which still holds the previous report. RawInput keeps that state and a
 * copy of the one before, and the down, up, movement and touch phase answers come from comparing
 * the two. Sample must therefore run once per frame: a second call would make the copy equal to
 * the frame's own state and hide its changes.
 */
#include "engine/input/raw_input.h"

#include <algorithm>

namespace Zuq::Engine {

namespace {

// Built from the same list as the Key enum, so a key's value is the index of its name. New keys
// belong in that list, not here.
constexpr std::string_view kKeyNames[] = {
#define ZUQ_ENGINE_KEY_NAME(name) #name,
    ZUQ_ENGINE_KEYS(ZUQ_ENGINE_KEY_NAME)
#undef ZUQ_ENGINE_KEY_NAME
};
static_assert(std::size(kKeyNames) == kKeyCount);

// A template so that const and mutable vectors share one search; the result is a pointer to const
// for the former. Null when no entry has the id.
template <class States>
auto* FindDevice(States& devices, int id) {
  auto it = std::find_if(devices.begin(), devices.end(),
                         [id](const DeviceState& d) { return d.id == id; });
  return it == devices.end() ? nullptr : &*it;
}

// Adding a device can move the others in memory, so references and pointers obtained earlier must
// not be kept across this call.
DeviceState& FindOrAdd(std::vector<DeviceState>& devices, int id) {
  if (DeviceState* d = FindDevice(devices, id)) return *d;
  devices.push_back(DeviceState{id, {}, {}});
  return devices.back();
}

}  // namespace

std::string_view KeyName(Key key) {
  auto i = static_cast<std::size_t>(key);
  return i < kKeyCount ? kKeyNames[i] : std::string_view{};
}

// The match is exact, case included: "Space" is found, "space" is not.
std::optional<Key> KeyFromName(std::string_view name) {
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- states

float DeviceState::Axis(int index) const {
  // Elements that have not been reported read as at rest, so callers need not know how many axes a
  // device has.
  return index >= 0 && static_cast<std::size_t>(index) < axes.size() ? axes[index] : 0.0f;
}

bool DeviceState::Button(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < buttons.size() && buttons[index];
}

void DeviceState::SetAxis(int index, float value) {
  if (index < 0) return;
  // The list grows to reach the index, filling the gap with 0: setting axis 2 to 1.5 on a new
  // device leaves 0, 0 and, after the clamp, 1.
  if (static_cast<std::size_t>(index) >= axes.size()) axes.resize(index + 1, 0.0f);
  axes[index] = std::clamp(value, -1.0f, 1.0f);
}

void DeviceState::SetButton(int index, bool pressed) {
  if (index < 0) return;
  if (static_cast<std::size_t>(index) >= buttons.size()) buttons.resize(index + 1, false);
  buttons[index] = pressed;
}

DeviceState* InputState::Joystick(int id) {
  return FindDevice(joysticks, id);
}
DeviceState* InputState::CustomController(int id) {
  return FindDevice(customControllers, id);
}
const DeviceState* InputState::Joystick(int id) const {
  return FindDevice(joysticks, id);
}
const DeviceState* InputState::CustomController(int id) const {
  return FindDevice(customControllers, id);
}
// Keeps one entry per finger. The phase given to a new one is provisional, since RawInput::Sample
// sets it again from the previous frame.
void InputState::PutTouch(int fingerId, Vec2 position) {
  for (Touch& t : touches) {
    if (t.fingerId == fingerId) {
      t.position = position;
      return;
    }
  }
  touches.push_back(Touch{fingerId, position, TouchPhase::Began});
}

// A lifted finger simply leaves the list, as there is no phase for it; readers notice by its
// absence.
void InputState::LiftTouch(int fingerId) {
  std::erase_if(touches, [&](const Touch& t) { return t.fingerId == fingerId; });
}

bool InputState::HasTouch(int fingerId) const {
  return std::any_of(touches.begin(), touches.end(),
                     [&](const Touch& t) { return t.fingerId == fingerId; });
}

DeviceState& InputState::JoystickOrAdd(int id) {
  return FindOrAdd(joysticks, id);
}
DeviceState& InputState::CustomControllerOrAdd(int id) {
  return FindOrAdd(customControllers, id);
}

// ---------------------------------------------------------------- the program's source

void ProgramInputSource::KeyDown(Key key) {
  // Posting only queues, and range checks wait until Sample. The values follow the order of the
  // Posted fields: kind, device, element, down, value, position.
  posted_.push_back({Posted::Kind::Key, static_cast<int>(key), 0, true, 0, {}});
}
void ProgramInputSource::KeyUp(Key key) {
  posted_.push_back({Posted::Kind::Key, static_cast<int>(key), 0, false, 0, {}});
}
void ProgramInputSource::MouseButtonDown(int button) {
  posted_.push_back({Posted::Kind::MouseButton, button, 0, true, 0, {}});
}
void ProgramInputSource::MouseButtonUp(int button) {
  posted_.push_back({Posted::Kind::MouseButton, button, 0, false, 0, {}});
}
void ProgramInputSource::MouseMove(Vec2 position) {
  posted_.push_back({Posted::Kind::MouseMove, 0, 0, false, 0, position});
}
void ProgramInputSource::MouseScroll(Vec2 delta) {
  posted_.push_back({Posted::Kind::MouseScroll, 0, 0, false, 0, delta});
}
// A move is posted as another down; Sample tells the two apart by whether the finger is already
// present.
void ProgramInputSource::TouchDown(int fingerId, Vec2 position) {
  posted_.push_back({Posted::Kind::Touch, fingerId, 0, true, 0, position});
}
void ProgramInputSource::TouchUp(int fingerId) {
  posted_.push_back({Posted::Kind::Touch, fingerId, 0, false, 0, {}});
}
void ProgramInputSource::JoystickAxis(int joystick, int axis, float value) {
  posted_.push_back({Posted::Kind::JoystickAxis, joystick, axis, false, value, {}});
}
void ProgramInputSource::JoystickButton(int joystick, int button, bool pressed) {
  posted_.push_back({Posted::Kind::JoystickButton, joystick, button, pressed, 0, {}});
}
void ProgramInputSource::CustomAxis(int controller, int axis, float value) {
  posted_.push_back({Posted::Kind::CustomAxis, controller, axis, false, value, {}});
}
void ProgramInputSource::CustomButton(int controller, int button, bool pressed) {
  posted_.push_back({Posted::Kind::CustomButton, controller, button, pressed, 0, {}});
}

void ProgramInputSource::Sample(const FrameTime&, InputState& state) {
  // The wheel is the one value that does not carry over: without this reset the last movement
  // would repeat every frame. Keys, buttons, axes and touches persist until an event changes them.
  state.mouseScroll = {};
  std::vector<Posted> events;
  // Releases held back last time go first, ahead of newer events for the same element. The swap
  // also empties deferred_, which the loop below may fill again.
  events.swap(deferred_);
  events.insert(events.end(), posted_.begin(), posted_.end());
  posted_.clear();

  // Elements that went down in this batch: a release of one waits for the next sample.
  std::vector<std::pair<Posted::Kind, std::pair<int, int>>> wentDown;
  auto pressedNow = [&](const Posted& e) {
    return std::find(wentDown.begin(), wentDown.end(),
                     std::pair{e.kind, std::pair{e.device, e.element}}) != wentDown.end();
  };
  // Down and up of a released key in one batch: the down is applied and recorded, the up is
  // deferred, and the frame reads the key as held. In the next sample the up comes first, finds
  // nothing recorded and is applied.
  auto press = [&](const Posted& e, bool wasDown, auto&& apply) {
    if (e.down) {
      // Only a real change from up to down is recorded. A repeated down of a key held since an
      // earlier frame is not, so an up after it takes effect at once.
      if (!wasDown) wentDown.push_back({e.kind, {e.device, e.element}});
      apply(true);
    } else if (pressedNow(e)) {
      deferred_.push_back(e);
    } else {
      apply(false);
    }
  };

  for (const Posted& e : events) {
    switch (e.kind) {
      case Posted::Kind::Key: {
        // Key::Count and larger values are dropped here, since they would index past the bitset.
        if (e.device < 0 || static_cast<std::size_t>(e.device) >= kKeyCount) break;
        auto i = static_cast<std::size_t>(e.device);
        press(e, state.keys[i], [&](bool v) { state.keys[i] = v; });
        break;
      }
      case Posted::Kind::MouseButton: {
        if (e.device < 0 || e.device >= kMouseButtonCount) break;
        auto i = static_cast<std::size_t>(e.device);
        press(e, state.mouseButtons[i], [&](bool v) { state.mouseButtons[i] = v; });
        break;
      }
      case Posted::Kind::MouseMove:
        state.mousePosition = {e.position.x, e.position.y, 0};
        break;
      case Posted::Kind::MouseScroll:
        // Several wheel events in one batch add up, whereas for pointer moves the last position
        // wins.
        state.mouseScroll = state.mouseScroll + e.position;
        break;
      case Posted::Kind::Touch:
        // For a finger already present this is a move: it is not recorded as a press, and PutTouch
        // only updates its position.
        press(e, state.HasTouch(e.device), [&](bool v) {
          if (v) {
            state.PutTouch(e.device, e.position);
          } else {
            state.LiftTouch(e.device);
          }
        });
        break;
      case Posted::Kind::JoystickAxis:
        // Axes have no press to preserve, so the last value of the batch is the one kept.
        state.JoystickOrAdd(e.device).SetAxis(e.element, e.value);
        break;
      case Posted::Kind::CustomAxis:
        state.CustomControllerOrAdd(e.device).SetAxis(e.element, e.value);
        break;
      case Posted::Kind::JoystickButton:
      case Posted::Kind::CustomButton: {
        DeviceState& d = e.kind == Posted::Kind::JoystickButton
                             ? state.JoystickOrAdd(e.device)
                             : state.CustomControllerOrAdd(e.device);
        press(e, d.Button(e.element), [&](bool v) { d.SetButton(e.element, v); });
        break;
      }
    }
  }
}

// ---------------------------------------------------------------- the frame's snapshot

RawInput::RawInput() = default;

void RawInput::Sample(IInputSource& source, const FrameTime& frame) {
  // This must be a copy taken before the source runs, because the source edits current_ in place
  // and relies on finding the last report there.
  previous_ = current_;
  source.Sample(frame, current_);
  for (Touch& t : current_.touches) {
    auto before = std::find_if(previous_.touches.begin(), previous_.touches.end(),
                               [&](const Touch& p) { return p.fingerId == t.fingerId; });
    if (before == previous_.touches.end()) {
      t.phase = TouchPhase::Began;
    } else {
      // Positions are compared exactly, so the smallest shift counts as Moved: from (10, 20) to
      // (10, 21), for example.
      t.phase = before->position == t.position ? TouchPhase::Stationary : TouchPhase::Moved;
    }
  }
}

bool RawInput::GetMouseButton(int button) const {
  return button >= 0 && button < kMouseButtonCount &&
         current_.mouseButtons[static_cast<std::size_t>(button)];
}

bool RawInput::GetMouseButtonDown(int button) const {
  // GetMouseButton also checks the range and comes first, so an invalid button stops before
  // previous_ is indexed.
  return GetMouseButton(button) && !previous_.mouseButtons[static_cast<std::size_t>(button)];
}

bool RawInput::GetMouseButtonUp(int button) const {
  // The range is tested again here because GetMouseButton answers false for an invalid button, and
  // its negation would let that index through.
  return button >= 0 && button < kMouseButtonCount && !GetMouseButton(button) &&
         previous_.mouseButtons[static_cast<std::size_t>(button)];
}

Vec2 RawInput::MouseDelta() const {
  Vec3 d = current_.mousePosition - previous_.mousePosition;
  return {d.x, d.y};
}

void RawInput::SetPointerVisible(bool visible) {
  pointerVisible_ = visible;
  // With no source attached, only the flag for readers changes.
  if (source_) source_->SetPointerVisible(visible);
}

}  // namespace Zuq::Engine
