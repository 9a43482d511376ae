/*
 * An edit runs from Activate to Deactivate with focused_ as its gate, so typing and the keys do
 * nothing outside one. Typing and Escape change the text through SetText, which raises
 * onValueChanged just for a real difference.
 */
#include "engine/ui/input_field.h"

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {

void InputField::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  onValueChanged.Raise(text_);
}

void InputField::Activate() {
  if (focused_ || !IsActiveAndEnabled() || !IsInteractable()) return;
  focused_ = true;
  textAtActivation_ = text_;
  std::string caretName = Name() + " Input Caret";
  if (!transform().Find(caretName)) {
    world().CreateObject(std::move(caretName), &transform()).AddComponent<RectTransform>();
  }
}

void InputField::Deactivate() {
  if (!focused_) return;
  // Cleared before the event, so a listener that calls Deactivate again returns early instead of
  // raising onEndEdit twice.
  focused_ = false;
  onEndEdit.Raise(text_);
}

void InputField::Type(std::string_view typed) {
  if (!focused_) return;
  std::string next = text_;
  for (char c : typed) {
    if ((c == '\n' || c == '\r') && lineType == LineType::SingleLine) continue;
    next.push_back(c);
  }
  SetText(std::move(next));
}

void InputField::PressReturn() {
  if (!focused_) return;
  if (lineType == LineType::MultiLineNewline) {
    Type("\n");
  } else {
    Deactivate();
  }
}

void InputField::PressEscape() {
  if (!focused_) return;
  // The old text goes back first, so onEndEdit carries it rather than the abandoned edit.
  SetText(textAtActivation_);
  Deactivate();
}

void InputField::OnSubmit() {
  if (focused_) {
    Deactivate();
  } else {
    Activate();
  }
}

}  // namespace Zuq::Engine
