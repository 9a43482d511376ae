#pragma once

// The control mode of a text field: while the field on the same object is being edited the mode
// is on top of the control-mode stack and its proxy takes every action, so typing moves nobody
// and presses no window button (from the end of the frame editing began). Its late step keeps
// the field's text in shape: Escape can keep the typed text (`isTextRetained`), a virtual single
// line turns Return into a submit and drops pasted line breaks, and `maxLength` cuts the text.
// It also reports the soft keyboard's height as it changes. Main thread only.

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "foundation/input/control_input_manager.h"

namespace Zuq::Engine {
class InputField;
}

namespace Util {

class ControlInputManager::TextInputModeApplier : public Zuq::Engine::Component,
                                                  public IControlModeApplier {
 public:
  // In UTF-16 code units; 0 or less: no limit. A cut never splits a surrogate pair.
  int maxLength = 0;
  // Escape leaves the typed text in the field instead of the text from before the edit.
  bool isTextRetained = false;
  // The field takes Return as a line break, which the late step turns into a submit: the text
  // before it comes back, the edit ends and onSubmit is raised. Pasted line breaks are dropped.
  bool isVirtualSingleLine = false;
  // The soft keyboard's height in pixels, each time it changes.
  Zuq::Engine::Event<float> onKeyboardHeightChanged;
  // The edit ended by the Return key.
  Zuq::Engine::Event<Zuq::Engine::InputField&> onSubmit;

  Util::ControlInputProxy* ControlInputProxy() override { return &overridingControlInputProxy_; }
  void EnableKeyMaps(Util::ControlInputManager&) override {}
  void DisableKeyMaps(Util::ControlInputManager&) override {}

  bool IsTextInputModeEnabled() const { return isTextInputModeEnabledInternal_; }
  // A change pushes the mode (on) or removes it (off).
  void SetIsTextInputModeEnabled(bool value);

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnLateFrame() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void OnEndEdit();

  Util::OverridingControlInputProxy overridingControlInputProxy_;  // takes every action
  Zuq::Engine::Ref<Zuq::Engine::InputField> inputField_;
  std::string text_;  // the last accepted text
  bool isValueChanged_ = false;
  bool isTextInputModeEnabledInternal_ = false;
  float keyboardHeight_ = 0;
  Zuq::Engine::Event<const std::string&>::Token valueChangedToken_ = 0;
  Zuq::Engine::Event<const std::string&>::Token endEditToken_ = 0;
};

// The component form scene objects carry.
class TextInputModeApplier : public ControlInputManager::TextInputModeApplier {};

}  // namespace Util
