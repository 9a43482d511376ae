// The proxies and the mode components of the control input.

#include "foundation/input/control_input_manager.h"

namespace Util {

namespace {

// The position of a name is the numeric value of its Action, so index 0 gives "MoveHorizontal" and
// index 9 gives "Jump". A change to the order of the enum needs the same change here.
constexpr std::string_view kActionNames[] = {"MoveHorizontal",
                                             "MoveVertical",
                                             "ViewHorizontal",
                                             "ViewVertical",
                                             "Camera",
                                             "Emote",
                                             "Stamp",
                                             "ViewEnable",
                                             "ViewDisable",
                                             "Jump",
                                             "LevitateUp",
                                             "LevitateDown",
                                             "Map",
                                             "Menu",
                                             "Chat",
                                             "Quit",
                                             "UIHorizontal",
                                             "UIVertical",
                                             "UISubmit",
                                             "UICancel",
                                             "NextTab",
                                             "PreviousTab"};
// Catches an action added without a name, or a name without an action. It compares counts only, so
// two swapped names still compile.
static_assert(std::size(kActionNames) == ControlInputProxy::kActionCount);

// An enum value can come from a cast integer, so this runs before the value is used as an array
// index. The signed type lets a negative value fail the first test; with 22 names, 0 to 21 pass.
bool IsAction(ControlInputProxy::Action action) {
  auto i = static_cast<std::int32_t>(action);
  return i >= 0 && i < ControlInputProxy::kActionCount;
}

}  // namespace

// ---------------------------------------------------------------- proxies

ControlInputManager* ControlInputManager::ControlInputProxyBase::FindManager() const {
  // Keeps the found manager in `manager_` and returns it through that reference, so the result is
  // null while there is no current manager.
  manager_ = Util::ControlInputManager::Current();
  return manager_.Get();
}

Zuq::Engine::InputPlayer* ControlInputManager::ControlInputProxyBase::InputPlayer() const {
  auto* manager = ControlInputManager();
  return manager ? manager->InputPlayer() : nullptr;
}

std::string_view ControlInputProxy::ActionName(Action action) {
  return IsAction(action) ? kActionNames[static_cast<std::size_t>(action)] : std::string_view{};
}

// The shared gate of all the reads below. The player is asked only when a manager exists, this
// proxy holds the action and the manager has a player; otherwise the caller gets `none`, which is
// 0 for an axis and false for a button. A suppressed action therefore looks the same as an
// untouched one.
template <class R, class Ask>
R ControlInputProxy::Query(Action action, R none, Ask&& ask) const {
  auto* manager = ControlInputManager();
  if (!manager || !IsActive(action)) return none;
  Zuq::Engine::InputPlayer* player = manager->InputPlayer();
  return player ? ask(*player, manager->ActionIdOf(static_cast<int>(action))) : none;
}

using Player = Zuq::Engine::InputPlayer;
using Id = Zuq::Engine::ActionId;

float ControlInputProxy::GetAxis(Action a) const {
  return Query(a, 0.0f, [](const Player& p, Id id) { return p.GetAxis(id); });
}
bool ControlInputProxy::IsButtonHeld(Action a) const {
  return Query(a, false, [](const Player& p, Id id) { return p.GetButton(id); });
}
bool ControlInputProxy::IsButtonDown(Action a) const {
  return Query(a, false, [](const Player& p, Id id) { return p.GetButtonDown(id); });
}
bool ControlInputProxy::IsNegativeButtonDown(Action a) const {
  return Query(a, false, [](const Player& p, Id id) { return p.GetNegativeButtonDown(id); });
}
bool ControlInputProxy::IsButtonUp(Action a) const {
  return Query(a, false, [](const Player& p, Id id) { return p.GetButtonUp(id); });
}
bool ControlInputProxy::IsButtonPrev(Action a) const {
  return Query(a, false, [](const Player& p, Id id) { return p.GetButtonPrev(id); });
}
bool ControlInputProxy::IsButtonTimedPress(Action a, float seconds) const {
  return Query(a, false,
               [seconds](const Player& p, Id id) { return p.GetButtonTimedPress(id, seconds); });
}
bool ControlInputProxy::IsButtonDoublePressDown(Action a) const {
  return Query(a, false, [](const Player& p, Id id) { return p.GetButtonDoublePressDown(id); });
}

// Shares the actions with the proxy now on top: when this one is current it answers every valid
// action, otherwise just those the current proxy does not take. If that proxy has Jump switched
// off, Jump is read here, while the actions it holds read as idle.
bool ControlInputManager::DefaultControlInputProxy::IsActive(Action action) const {
  // Must come before the negation at the end: an overriding proxy answers false for an invalid
  // action, which would turn into true here.
  if (!IsAction(action)) return false;
  auto* manager = ControlInputManager();
  if (!manager) return false;
  const Util::ControlInputProxy* current = manager->CurrentControlInputProxy();
  // Also keeps the last line from calling this same method on itself without end.
  if (current == this) return true;
  return current && !current->IsActive(action);
}

// The flag can be set at any time but counts only while the proxy is current, as IsActive also
// tests that. An invalid action is ignored.
void OverridingControlInputProxy::SetActive(Action action, bool value) {
  if (IsAction(action)) isActive_[static_cast<std::size_t>(action)] = value;
}

bool OverridingControlInputProxy::IsActive(Action action) const {
  return IsAction(action) && isActive_[static_cast<std::size_t>(action)] && IsCurrent();
}

// ---------------------------------------------------------------- modes

void ControlInputManager::ControlModeApplier::Enable(Util::ControlInputManager& manager) {
  // A repeated call must not run the categories again, since each run may add to the list that
  // Disable works through.
  if (isEnabled_) return;
  for (std::string_view category : CategoryNames()) {
    manager.EnableCategory(category, &disabledActionElementMaps_);
  }
  isEnabled_ = true;
}

void ControlInputManager::ControlModeApplier::Disable(Util::ControlInputManager& manager) {
  if (!isEnabled_) return;
  for (std::string_view category : CategoryNames()) manager.DisableCategory(category);
  // Turns back on the element maps gathered while enabling, after this mode's own categories are
  // off. The pointers are raw, so the maps have to outlive the enabled period. Clearing the list
  // lets the next Enable start from an empty one.
  for (Zuq::Engine::ActionElementMap* element : disabledActionElementMaps_) {
    element->enabled = true;
  }
  disabledActionElementMaps_.clear();
  isEnabled_ = false;
}

// Enabling the component only announces the mode to the manager; the key maps change in
// EnableKeyMaps and DisableKeyMaps, which are handed the manager. Without a current manager
// nothing happens.
void ControlInputManager::ControlModeApplier::OnEnabled() {
  if (auto* manager = Util::ControlInputManager::Current()) manager->Push(*this);
}

void ControlInputManager::ControlModeApplier::OnDisabled() {
  if (auto* manager = Util::ControlInputManager::Current()) manager->Remove(*this);
}

void ControlInputManager::ControlModeApplier::OnDestroyed() {
  if (auto* manager = Util::ControlInputManager::Current()) manager->Forget(*this);
}

void ControlInputManager::UiControlModeApplier::EnableKeyMaps(Util::ControlInputManager& manager) {
  Enable(manager);
  manager.SetIsMouseCameraControlEnabled(false);
}

// Mouse camera control is set to true outright; the value it had before EnableKeyMaps is not
// remembered.
void ControlInputManager::UiControlModeApplier::DisableKeyMaps(Util::ControlInputManager& manager) {
  Disable(manager);
  manager.SetIsMouseCameraControlEnabled(true);
}

// Clears the flags of the listed actions, so the default proxy answers them even while this mode
// is on top. The list is read once, on the first frame; later edits to it have no effect.
void ControlInputManager::UiControlModeApplier::OnFirstFrame() {
  for (Util::ControlInputProxy::Action action : passingThroughActions) {
    OverridingControlInputProxy().SetActive(action, false);
  }
}

void ControlInputManager::DialogControlModeApplier::OnEnabled() {
  UiControlModeApplier::OnEnabled();
  if (auto* manager = Util::ControlInputManager::Current()) {
    manager->HoldMasterEnabled();
    // Records that a hold was really taken, so OnDisabled releases one only if OnEnabled found a
    // manager.
    holdsMaster_ = true;
  }
}

void ControlInputManager::DialogControlModeApplier::OnDisabled() {
  if (auto* manager = Util::ControlInputManager::Current(); manager && holdsMaster_) {
    manager->ReleaseMasterEnabled();
  }
  // Cleared even when the manager is gone, so an old hold is not released against a later manager.
  holdsMaster_ = false;
  UiControlModeApplier::OnDisabled();
}

}  // namespace Util
