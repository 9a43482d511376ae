/*
 * Follows the focus of an input field to switch the text input mode on and off, and corrects the
 * field's text once per frame. The change listener only sets a flag; the late step then compares
 * the new text with the last accepted one in `text_`, repairs it and stores the result. Repairs
 * are written without notification, so they do not set the flag again. The end of an edit is
 * reported as a submit only when Return went down in that frame.
 */
#include "foundation/input/text_input_mode_applier.h"

#include <algorithm>
#include <string_view>

#include "comm/text.h"
#include "engine/input/input_mapper.h"
#include "engine/ui/input_field.h"
#include "engine/ui/touch_screen_keyboard.h"
#include "engine/world.h"
#include "foundation/input/touch_screen_keyboard_utility.h"

namespace Util {

using Zuq::Engine::InputField;
using Zuq::Engine::Key;

namespace {

constexpr std::string_view kNewLineChars = "\r\n";

bool KeyDown(Zuq::Engine::World& world, Key key) {
  auto* input = Zuq::Engine::InputSystem::Find(world);
  return input && input->Raw().GetKeyDown(key);
}

}  // namespace

// The comparison lets OnFrame call this every frame while the manager is told only of changes.
void ControlInputManager::TextInputModeApplier::SetIsTextInputModeEnabled(bool value) {
  if (value == isTextInputModeEnabledInternal_) return;
  isTextInputModeEnabledInternal_ = value;
  auto* manager = Util::ControlInputManager::Current();
  if (!manager) return;
  if (value) {
    manager->Push(*this);
  } else {
    manager->Remove(*this);
  }
}

void ControlInputManager::TextInputModeApplier::OnWake() {
  InputField* field = GetComponent<InputField>();
  inputField_ = field;
  if (!field) {
    // `inputField_` stays null from here on, and the later steps test it before use.
    world().Log().Warning(sceneObject().Name() +
                          " に InputField がないため、テキスト入力モードは働きません。");
    return;
  }
  text_ = field->Text();
  valueChangedToken_ =
      field->onValueChanged.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                [this](const std::string&) { isValueChanged_ = true; });
  endEditToken_ = field->onEndEdit.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                       [this](const std::string&) { OnEndEdit(); });
  // The field shows the text; the keyboard's own line would show it twice.
  Zuq::Engine::TouchScreenKeyboard::Of(world()).hideInput = true;
}

void ControlInputManager::TextInputModeApplier::OnEndEdit() {
  InputField* field = inputField_.Get();
  if (field && KeyDown(world(), Key::Return)) onSubmit.Raise(*field);
}

void ControlInputManager::TextInputModeApplier::OnFirstFrame() {
  // Return then inserts a line break, which the late step turns into a submit.
  if (InputField* field = inputField_.Get(); field && isVirtualSingleLine) {
    field->lineType = InputField::LineType::MultiLineNewline;
  }
}

void ControlInputManager::TextInputModeApplier::OnFrame() {
  InputField* field = inputField_.Get();
  SetIsTextInputModeEnabled(field && field->IsFocused());
  float height = TouchScreenKeyboardUtility::Height(world());
  // Starting from 0, heights of 0, 300, 300 and 0 raise the event twice, with 300 and then 0.
  if (height != keyboardHeight_) {
    keyboardHeight_ = height;
    onKeyboardHeightChanged.Raise(height);
  }
}

void ControlInputManager::TextInputModeApplier::OnLateFrame() {
  InputField* field = inputField_.Get();
  if (!isValueChanged_ || !field) return;
  if (isTextRetained && KeyDown(world(), Key::Escape)) {
    // Escape put back the text from before the edit; the typed one stays. The change stays
    // pending, so the next late step accepts it.
    field->SetTextWithoutNotify(text_);
    return;
  }
  std::string text = field->Text();
  if (isVirtualSingleLine && text.find_first_of(kNewLineChars) != std::string::npos) {
    // Return going down in this frame tells a typed break from a pasted one. With "hi" accepted,
    // Return makes "hi\n"; the field gets "hi" back before the edit ends, so onSubmit listeners
    // see the text without the break.
    if (KeyDown(world(), Key::Return)) {
      field->SetTextWithoutNotify(text_);
      isValueChanged_ = false;
      field->Deactivate();  // raises onSubmit through the end of the edit
      return;
    }
    // A pasted "a\r\nb" becomes "ab". This comes before the length check, so dropped breaks do not
    // use up the limit.
    std::erase_if(text, [](char c) { return kNewLineChars.find(c) != std::string_view::npos; });
    field->SetTextWithoutNotify(text);
  }
  // The sign test comes first because a negative limit would become a huge unsigned number. With a
  // limit of 3, "abcde" is cut to "abc".
  if (maxLength > 0 &&
      Zuq::Comm::ExtensionMethods::Utf16Length(text) > static_cast<std::size_t>(maxLength)) {
    text = Zuq::Comm::ExtensionMethods::CutUtf16WholeCharacters(
        text, static_cast<std::size_t>(maxLength));
    field->SetTextWithoutNotify(text);
  }
  text_ = std::move(text);
  isValueChanged_ = false;
}

void ControlInputManager::TextInputModeApplier::OnDisabled() {
  // Focus is followed in OnFrame, so the mode is taken off here rather than left to the next
  // frame.
  SetIsTextInputModeEnabled(false);
}

void ControlInputManager::TextInputModeApplier::OnDestroyed() {
  // Both listeners capture `this`, so they must leave a field that outlives this component.
  if (InputField* field = inputField_.Get()) {
    field->onValueChanged.Remove(valueChangedToken_);
    field->onEndEdit.Remove(endEditToken_);
  }
  if (auto* manager = Util::ControlInputManager::Current()) manager->Forget(*this);
}

}  // namespace Util
