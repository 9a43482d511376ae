#pragma once

// The option selector: a caption, the chosen option's name, and previous and next buttons that
// step through a list's entries with wrap-around, within the entries the signed-in user may
// pick. It is used by pointer (the buttons) and by the horizontal UI action while its focus
// target is the UI selection: the action plays the pressed transition of the button it stands
// for and steps likewise. Main thread only.

#include <cstdint>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/localization/localize_string_event.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "foundation/input/control_input_manager.h"
#include "menus/menu/setting_options.h"

namespace Menus {

class OptionSelector : public Zuq::Engine::Component {
 public:
  using OptionSelectorEvent = Zuq::Engine::Event<OptionSelector&>;

  // Scene settings. The caption and option widgets are localized-text bindings whose text goes
  // to a Text on their object.
  Zuq::Engine::Ref<SettingOptions> settingOptions;
  Zuq::Engine::Ref<Zuq::Engine::Selectable> focusTarget;
  Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent> caption;
  Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent> option;
  Zuq::Engine::Ref<Zuq::Engine::Button> previousButton;
  Zuq::Engine::Ref<Zuq::Engine::Button> nextButton;

  OptionSelectorEvent onChange;
  OptionSelectorEvent onFocus;

  std::int32_t SelectedIndex() const { return selectedIndex_; }
  // A value outside 0..CountOfAllItems - 1 logs "<name> に範囲外の値が指定されました:
  // <value>/<count>" and changes nothing; the current value changes nothing; any other is shown and
  // raises onChange.
  void SelectedIndex(std::int32_t value);
  // The index a scene starts with, set before the selector runs: nothing is shown or raised.
  void SetSelectedIndexWithoutNotify(std::int32_t value) { selectedIndex_ = value; }
  // None when the index is outside the list, or without a list.
  const SettingOptionItem* SelectedItem() const;
  Zuq::Engine::Selectable* FocusTarget() const { return focusTarget.Get(); }
  // The entries the signed-in user may pick (0 without a list).
  std::int32_t CountOfOptions() const;
  // Its focus target is the UI selection now.
  bool IsFocused() const;

  // Step within CountOfOptions with wrap-around; nothing on an empty list.
  void MovePrevious();
  void MoveNext();
  // Step, then give the focus back to the focus target.
  void OnPreviousButtonPressed();
  void OnNextButtonPressed();
  // Gives the focus to the focus target (in cursor mode; nothing otherwise).
  void Select();

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void ShowSelectedItem();

  std::int32_t selectedIndex_ = 0;
  bool wasFocused_ = false;
  Zuq::Engine::Ref<Util::ControlInputManager::ControlModeApplier> controlMode_;
  Zuq::Engine::Event<>::Token previousToken_ = 0;
  Zuq::Engine::Event<>::Token nextToken_ = 0;
};

// Shows `string` in a localized-text binding and the Text on its object; none clears both at
// once.
void ShowLocalizedText(Zuq::Engine::LocalizeStringEvent* binding,
                       const std::optional<Zuq::Engine::LocalizedString>& string);
// Sends each text the binding resolves to the Text on its object, for as long as both live.
void BindToText(Zuq::Engine::LocalizeStringEvent& binding);

}  // namespace Menus
