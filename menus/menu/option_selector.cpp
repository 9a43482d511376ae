/*
 * Keeps an index into a SettingOptions list and shows the entry it points at. Button clicks and
 * the horizontal action both lead to MovePrevious or MoveNext, which wrap within the signed-in
 * user's count and pass the result to SelectedIndex. That setter checks the value against the
 * whole list, stores it, redraws and then raises onChange. OnFirstFrame draws the first state and
 * hooks the buttons, OnFrame polls focus and input, and OnDestroyed unhooks with the stored
 * tokens.
 */
#include "menus/menu/option_selector.h"

#include <string>

#include "engine/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "foundation/ui/navigation_value_holder.h"
#include "menus/kit/signed_in_user.h"
#include "menus/kit/stepping.h"

namespace Menus {

using Action = Util::ControlInputProxy::Action;

void ShowLocalizedText(Zuq::Engine::LocalizeStringEvent* binding,
                       const std::optional<Zuq::Engine::LocalizedString>& string) {
  if (!binding) return;
  if (string) {
    binding->SetStringReference(*string);
    binding->RefreshString();
    return;
  }
  // With no string there is nothing to resolve, so the Text is emptied directly instead of through
  // a refresh.
  binding->SetStringReference({});
  if (auto* text = binding->GetComponent<Zuq::Engine::Text>()) text->SetText("");
}

void BindToText(Zuq::Engine::LocalizeStringEvent& binding) {
  auto* text = binding.GetComponent<Zuq::Engine::Text>();
  if (!text) return;
  // The listener is tied to the Text and also tests its own Ref on each update, so a Text that is
  // gone by then is not written to.
  binding.OnUpdateString().Add(
      Zuq::Engine::Ref<Zuq::Engine::Object>(text),
      [target = Zuq::Engine::Ref<Zuq::Engine::Text>(text)](const std::string& value) {
        if (target) target->SetText(value);
      });
}

void OptionSelector::OnWake() {
  controlMode_ =
      sceneObject().GetComponentInParent<Util::ControlInputManager::ControlModeApplier>(true);
  if (auto* target = focusTarget.Get();
      target && !target->GetComponent<Util::NavigationValueHolderVertical>()) {
    target->sceneObject().AddComponent<Util::NavigationValueHolderVertical>();
  }
}

void OptionSelector::OnFirstFrame() {
  // An index set beforehand is drawn here without onChange, since only SelectedIndex raises it.
  if (settingOptions) ShowLocalizedText(caption.Get(), settingOptions->Caption());
  ShowSelectedItem();
  if (auto* button = previousButton.Get()) {
    previousToken_ = button->onClick.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                         [this] { OnPreviousButtonPressed(); });
  }
  if (auto* button = nextButton.Get()) {
    nextToken_ = button->onClick.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                     [this] { OnNextButtonPressed(); });
  }
}

void OptionSelector::OnDestroyed() {
  if (auto* button = previousButton.Get()) button->onClick.Remove(previousToken_);
  if (auto* button = nextButton.Get()) button->onClick.Remove(nextToken_);
}

void OptionSelector::SelectedIndex(std::int32_t value) {
  // Without a list the count is 0, so any value is refused and logged. With 11 entries, one of
  // them for administrators, index 10 is accepted for a user too, although stepping covers only 0
  // to 9.
  const std::int32_t count = settingOptions ? settingOptions->CountOfAllItems() : 0;
  if (value < 0 || value >= count) {
    world().Log().Error(sceneObject().Name() + " に範囲外の値が指定されました: " +
                        std::to_string(value) + "/" + std::to_string(count));
    return;
  }
  if (value == selectedIndex_) return;
  // Stored before the redraw and the event, so that handlers reading SelectedIndex or SelectedItem
  // get the new entry.
  selectedIndex_ = value;
  ShowSelectedItem();
  onChange.Raise(*this);
}

const SettingOptionItem* OptionSelector::SelectedItem() const {
  return settingOptions ? settingOptions->GetItem(selectedIndex_) : nullptr;
}

std::int32_t OptionSelector::CountOfOptions() const {
  return settingOptions ? settingOptions->CountOfItems(IsAdministrator(world())) : 0;
}

bool OptionSelector::IsFocused() const {
  auto* events = Zuq::Engine::EventSystem::Current(world());
  auto* target = focusTarget.Get();
  return events && target && events->Selected() == &target->sceneObject();
}

void OptionSelector::MovePrevious() {
  // The count is asked for at each step, so a change of user applies from the next one. The guard
  // below keeps an empty range away from the stepping and from the error log.
  const std::int32_t count = CountOfOptions();
  if (count > 0) SelectedIndex(StepPrevious(selectedIndex_, count));
}

void OptionSelector::MoveNext() {
  const std::int32_t count = CountOfOptions();
  if (count > 0) SelectedIndex(StepNext(selectedIndex_, count));
}

void OptionSelector::OnPreviousButtonPressed() {
  MovePrevious();
  Select();
}

void OptionSelector::OnNextButtonPressed() {
  MoveNext();
  Select();
}

void OptionSelector::Select() {
  auto* manager = Util::ControlInputManager::Current();
  auto* target = focusTarget.Get();
  if (manager && target) manager->Select(&target->sceneObject());
}

void OptionSelector::OnFrame() {
  if (!IsFocused()) {
    // Forgetting the focus here lets onFocus be raised again when it returns.
    wasFocused_ = false;
    return;
  }
  if (!wasFocused_) {
    wasFocused_ = true;
    onFocus.Raise(*this);
  }
  auto* mode = controlMode_.Get();
  if (!mode) return;
  const Util::ControlInputProxy& proxy = mode->OverridingControlInputProxy();
  // One step a frame at most, and the negative direction wins if both are down. The step is made
  // directly, without the Select call that a click adds.
  if (proxy.IsNegativeButtonDown(Action::UIHorizontal)) {
    if (auto* button = previousButton.Get()) button->PlayPressedTransition();
    MovePrevious();
  } else if (proxy.IsButtonDown(Action::UIHorizontal)) {
    if (auto* button = nextButton.Get()) button->PlayPressedTransition();
    MoveNext();
  }
}

void OptionSelector::ShowSelectedItem() {
  const SettingOptionItem* item = SelectedItem();
  // An index without an entry clears the option text.
  ShowLocalizedText(option.Get(), item ? std::optional(item->Name) : std::nullopt);
}

}  // namespace Menus
