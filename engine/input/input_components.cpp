/*
 * Answers the UI's pointer questions from the world's raw input, and installs and configures that
 * input when an initializer wakes.
 */
#include "engine/input/input_components.h"

#include "engine/input/input_mapper.h"
#include "engine/world.h"

namespace Zuq::Engine {

// Looked up on each call, so input installed later is found; null until then.
const RawInput* UiInputModule::Raw() const {
  InputSystem* input = InputSystem::Find(world());
  return input ? &input->Raw() : nullptr;
}

bool UiInputModule::PrimaryPointerDown() const {
  const RawInput* raw = Raw();
  if (!raw) return false;
  if (allowMouseInput && raw->GetMouseButtonDown(0)) return true;
  // Only the first touch counts; a second finger going down is no press.
  return allowTouchInput && !raw->Touches().empty() &&
         raw->Touches().front().phase == TouchPhase::Began;
}

bool UiInputModule::PrimaryPointerHeld() const {
  const RawInput* raw = Raw();
  return raw && ((allowMouseInput && raw->GetMouseButton(0)) ||
                 (allowTouchInput && !raw->Touches().empty()));
}

Vec2 UiInputModule::PointerPosition() const {
  const RawInput* raw = Raw();
  if (!raw) return {};
  // A touch wins over the mouse when both are allowed.
  if (allowTouchInput && !raw->Touches().empty()) return raw->Touches().front().position;
  if (allowMouseInput) return {raw->MousePosition().x, raw->MousePosition().y};
  return {};
}

void InputInitializer::OnWake() {
  InputSystem& input = InputSystem::Install(world());
  // Configuring again would be refused for repeated maps, so a mapper with players is left alone.
  if (!configuration_.empty() && input.Mapper().Players().empty()) {
    input.Mapper().Configure(configuration_);
  }
}

}  // namespace Zuq::Engine
