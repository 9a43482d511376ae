/*
 * Decides which key maps are on, which proxy answers for the controls, whether pointer or keys
 * steer the UI, and how strongly the camera turns. OnWake finds the player and action ids, sets up
 * the default proxy and mode, and loads the stored settings; without a player the flags are still
 * kept but reach no device. Modes form a stack: a change moves the key maps at once and the
 * current proxy at the end of the frame. Keyboard, mouse and joypads each run only while their own
 * flag and the master flag are both on.
 */
#include "foundation/input/control_input_manager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/input/input_components.h"
#include "engine/ui/event_system.h"

namespace Util {

using Zuq::Engine::ControllerType;
using Zuq::Engine::InputSystem;
using Zuq::Engine::Vec2;
using Zuq::Engine::Vec3;
using ProxyAction = ControlInputProxy::Action;

namespace {

// Compared with a squared distance, so the pointer counts as moved from about 0.00001 units on.
constexpr float kMouseMovedSquared = 1e-10f;

// The position is the KeyMapType value and the text is what the preferences store. Reordering the
// names or changing one would misread settings already saved.
constexpr std::string_view kKeyMapNames[] = {"StampLeftEmotionRight", "EmotionLeftStampRight"};

// An enum can hold any integer through a cast, so the range is checked here: 0 and 1 pass, 2 or -1
// throws. Callers that call this first are stopped before they change anything.
std::size_t KeyMapIndex(ControlInputManager::KeyMapType keyMap) {
  auto i = static_cast<std::int32_t>(keyMap);
  if (i < 0 || i > 1) {
    throw std::out_of_range("KeyMapType " + std::to_string(i) + " is neither key map");
  }
  return static_cast<std::size_t>(i);
}

}  // namespace

std::string_view ControlInputManager::LayoutOf(KeyMapType keyMap) {
  return KeyMapIndex(keyMap) == 0 ? LayoutNameAlternate1 : LayoutNameAlternate2;
}

std::string_view ControlInputManager::KeyMapName(KeyMapType keyMap) {
  return kKeyMapNames[KeyMapIndex(keyMap)];
}

// The match is exact, case included. Unknown text gives no value instead of an exception, and
// OnWake then falls back to KeyMapDefault.
std::optional<ControlInputManager::KeyMapType> ControlInputManager::ParseKeyMap(
    std::string_view text) {
  for (std::size_t i = 0; i < std::size(kKeyMapNames); ++i) {
    if (kKeyMapNames[i] == text) return static_cast<KeyMapType>(i);
  }
  return std::nullopt;
}

ControlInputManager::ControlInputManager() {
  // Until OnWake resolves the ids, and for good when there is no input system, each action has a
  // defined "none" id.
  actionIds_.fill(Zuq::Engine::kNoAction);
}

ControlInputManager::~ControlInputManager() = default;

// ---------------------------------------------------------------- wake and frame

void ControlInputManager::OnWake() {
  SingletonComponent::OnWake();
  // An instance that is not the registered one stops here with no player, no proxies and an empty
  // stack, a state the other methods check for.
  if (!IsRegistered()) return;

  uiInputModule_ = GetComponent<Zuq::Engine::UiInputModule>();
  if (InputSystem* input = InputSystem::Find(world())) {
    player_ = input->Mapper().Player(PlayerNameMain);
    for (int a = 0; a < ControlInputProxy::kActionCount; ++a) {
      actionIds_[a] = input->Mapper().Action(ControlInputProxy::ActionName(ProxyAction{a}));
    }
  }
  if (!player_) {
    world().Log().Warning("入力プレイヤー \"" + std::string(PlayerNameMain) +
                          "\" が見つかりません。操作入力はすべて無効です。");
  }

  EnableCategory(CategoryNameDefault, nullptr);

  defaultProxy_ = std::make_unique<DefaultControlInputProxy>();
  baseControlInputProxy_ = defaultProxy_.get();
  currentControlInputProxy_ = defaultProxy_.get();

  // The default mode goes straight onto the stack because Push does nothing while the stack is
  // empty. Its key maps are first enabled by the refresh at the end of OnWake.
  defaultMode_ = std::make_unique<DefaultControlModeApplier>(*this);
  stack_.push_back(defaultMode_.get());

  // With nothing stored, the camera needs its button held, neither axis is reversed and the speed
  // factor is 1.
  auto& prefs = world().Prefs();
  keyMapType_ =
      ParseKeyMap(prefs.GetString(StoredSettingKey::KeyMap, std::string(KeyMapName(KeyMapDefault))))
          .value_or(KeyMapDefault);
  isButtonDownRequiredToControlCamera_ =
      prefs.GetInt(StoredSettingKey::IsButtonDownRequiredToControlCamera, 1) != 0;
  SetIsHorizontalCameraControlReversed(
      prefs.GetInt(StoredSettingKey::IsHorizontalCameraControlReversed, 0) != 0);
  SetIsVerticalCameraControlReversed(
      prefs.GetInt(StoredSettingKey::IsVerticalCameraControlReversed, 0) != 0);
  SetCameraSpeedBias(prefs.GetFloat(StoredSettingKey::CameraSpeedBias, 1.0f));

  // "Default" was enabled before the stored key map was known: enable it again with it, or a
  // chosen key map would never reach the main category.
  RefreshCurrentKeyMaps();
}

Zuq::Engine::RawInput* ControlInputManager::Raw() const {
  InputSystem* input = InputSystem::Find(world());
  return input ? &input->Raw() : nullptr;
}

void ControlInputManager::OnFrame() {
  Zuq::Engine::RawInput* raw = Raw();
  if (!raw || !player_) return;
  Vec3 mouse = raw->MousePosition();
  if (isUiCursorEnabled_) {
    if ((mouse - previousMousePosition_).SqrMagnitude() >= kMouseMovedSquared) {
      SetCursorMode(false);
    }
  } else {
    auto down = [&](ProxyAction a) { return player_->GetButtonDown(ActionIdOf(int(a))); };
    // An axis pushed left or down reports a negative button, so both directions of the two UI axes
    // must be asked to catch all four.
    auto negativeDown = [&](ProxyAction a) {
      return player_->GetNegativeButtonDown(ActionIdOf(int(a)));
    };
    if (down(ProxyAction::UIHorizontal) || negativeDown(ProxyAction::UIHorizontal) ||
        down(ProxyAction::UIVertical) || negativeDown(ProxyAction::UIVertical) ||
        down(ProxyAction::UISubmit) || down(ProxyAction::UICancel)) {
      SetCursorMode(true);
    }
  }
  // Kept up to date in both modes, so that after a switch to cursor mode the next frame compares
  // with a fresh position and not with an old one that would end the mode at once.
  previousMousePosition_ = mouse;
}

// Turning the mouse off for the player does not stop OnFrame from noticing movement, since that
// reads the raw position. The flag is set before the hook runs, so the hook sees the new mode.
void ControlInputManager::SetCursorMode(bool enabled) {
  SetIsMouseAndTouchEnabled(!enabled);
  if (Zuq::Engine::RawInput* raw = Raw()) raw->SetPointerVisible(!enabled);
  isUiCursorEnabled_ = enabled;
  if (auto* hook = world().FindFirstObjectOfType<ICursorNavigationHook>()) {
    hook->UpdateCursorNavigation();
  }
}

// A selection is made only in cursor mode; with the pointer in use the call does nothing.
void ControlInputManager::Select(Zuq::Engine::SceneObject* object) {
  if (!isUiCursorEnabled_) return;
  if (auto* events = Zuq::Engine::EventSystem::Current(world())) events->SetSelected(object);
}

// ---------------------------------------------------------------- modes

void ControlInputManager::Push(IControlModeApplier& applier) {
  if (stack_.empty()) return;
  // The old top must release its key maps while it is still on top; only then does the new one
  // enable its own.
  CurrentControlModeApplier()->DisableKeyMaps(*this);
  stack_.push_back(&applier);
  CurrentControlModeApplier()->EnableKeyMaps(*this);
  StartRoutine(SwitchProxyAtEndOfFrame());
}

// The applier may sit anywhere above the default mode: with default, A and B stacked, removing A
// leaves B on top. If it is not found, the top mode's maps are simply turned off and on again.
void ControlInputManager::Remove(IControlModeApplier& applier) {
  if (stack_.empty()) return;
  CurrentControlModeApplier()->DisableKeyMaps(*this);
  // The default mode at the bottom is never removed.
  auto it = std::find(stack_.begin() + 1, stack_.end(), &applier);
  if (it != stack_.end()) stack_.erase(it);
  CurrentControlModeApplier()->EnableKeyMaps(*this);
  StartRoutine(SwitchProxyAtEndOfFrame());
}

void ControlInputManager::Forget(IControlModeApplier& applier) {
  if (stack_.empty()) return;
  if (std::find(stack_.begin() + 1, stack_.end(), &applier) != stack_.end()) Remove(applier);
  // Remove leaves the current proxy in place until the end of the frame. It is replaced here at
  // once, so an applier destroyed right after this call does not leave its proxy in use.
  if (currentControlInputProxy_ == applier.ControlInputProxy()) {
    currentControlInputProxy_ = CurrentControlModeApplier()->ControlInputProxy();
  }
}

Zuq::Engine::Routine ControlInputManager::SwitchProxyAtEndOfFrame() {
  co_await Zuq::Engine::EndOfFrame{};
  // The top is read after the wait, not when the routine starts, so several pushes and removals in
  // one frame all settle on the final top.
  if (!stack_.empty()) currentControlInputProxy_ = CurrentControlModeApplier()->ControlInputProxy();
}

// ---------------------------------------------------------------- switches

void ControlInputManager::SetIsMasterEnabled(bool value) {
  // Held on: the value is the one the last holder puts back, so a dialog opened behind a fade
  // stays usable and the fade's final word still counts once the dialog goes.
  if (masterHolds_ > 0) {
    masterBeforeHolds_ = value;
    return;
  }
  ApplyMasterEnabled(value);
}

void ControlInputManager::ApplyMasterEnabled(bool value) {
  if (value == isMasterEnabled_) return;
  isMasterEnabled_ = value;
  if (!player_) return;
  // Each device gets the master flag combined with its own, so a keyboard switched off by itself
  // stays off when the master comes back on. Custom controllers have no flag of their own and
  // follow the master alone.
  player_->Keyboard().enabled = value && isKeyboardEnabled_;
  player_->Mouse().enabled = value && isMouseAndTouchEnabled_;
  for (auto& joystick : player_->Joysticks()) joystick.enabled = value && isJoypadEnabled_;
  for (auto& custom : player_->CustomControllers()) custom.enabled = value;
}

void ControlInputManager::SetIsKeyboardEnabled(bool value) {
  if (value == isKeyboardEnabled_) return;
  if (player_) player_->Keyboard().enabled = value && isMasterEnabled_;
  isKeyboardEnabled_ = value;
}

void ControlInputManager::SetIsMouseAndTouchEnabled(bool value) {
  if (value == isMouseAndTouchEnabled_) return;
  // The UI module follows this flag alone; the master flag affects only the player's mouse.
  if (uiInputModule_) {
    uiInputModule_->allowMouseInput = value;
    uiInputModule_->allowTouchInput = value;
  }
  if (player_) player_->Mouse().enabled = value && isMasterEnabled_;
  isMouseAndTouchEnabled_ = value;
}

void ControlInputManager::SetIsJoypadEnabled(bool value) {
  if (value == isJoypadEnabled_) return;
  if (player_) {
    for (auto& joystick : player_->Joysticks()) joystick.enabled = value && isMasterEnabled_;
  }
  isJoypadEnabled_ = value;
}

void ControlInputManager::HoldMasterEnabled() {
  // Only the first hold saves the value, and it must do so before the master is forced on. With
  // the master off, two holds turn it on and the second release turns it off again, unless
  // SetIsMasterEnabled stored another value meanwhile.
  if (masterHolds_++ == 0) masterBeforeHolds_ = isMasterEnabled_;
  ApplyMasterEnabled(true);
}

void ControlInputManager::ReleaseMasterEnabled() {
  // A release without a hold is ignored, so the count never goes below zero.
  if (masterHolds_ == 0) return;
  if (--masterHolds_ == 0) ApplyMasterEnabled(masterBeforeHolds_);
}

// ---------------------------------------------------------------- camera

void ControlInputManager::RecomputeCameraMultipliers() {
  // The sign carries the reversal: a bias of 1.5 with only the horizontal axis reversed gives -1.5
  // and 1.5.
  cameraSpeedBiasHorizontal_ =
      isHorizontalCameraControlReversed_ ? -cameraSpeedBias_ : cameraSpeedBias_;
  cameraSpeedBiasVertical_ =
      isVerticalCameraControlReversed_ ? -cameraSpeedBias_ : cameraSpeedBias_;
}

void ControlInputManager::SetIsHorizontalCameraControlReversed(bool value) {
  isHorizontalCameraControlReversed_ = value;
  RecomputeCameraMultipliers();
}

void ControlInputManager::SetIsVerticalCameraControlReversed(bool value) {
  isVerticalCameraControlReversed_ = value;
  RecomputeCameraMultipliers();
}

void ControlInputManager::SetCameraSpeedBias(float value) {
  cameraSpeedBias_ = value;
  RecomputeCameraMultipliers();
}

bool ControlInputManager::IsCameraBeingControlled() const {
  if (!isMouseAndTouchEnabled_ || !isMouseCameraControlEnabled_ || !player_) return false;
  bool held = player_->GetButton(ActionIdOf(int(ProxyAction::ViewDisable)));
  // The same button has two meanings: when a press is required, holding it moves the camera; when
  // not, holding it stops the camera.
  return isButtonDownRequiredToControlCamera_ ? held : !held;
}

Vec2 ControlInputManager::CameraControlInput() const {
  // Reads the base proxy and not the current one, which follows the mode on top of the stack.
  if (!baseControlInputProxy_) return {};
  return {baseControlInputProxy_->GetAxis(ProxyAction::ViewHorizontal) * cameraSpeedBiasHorizontal_,
          baseControlInputProxy_->GetAxis(ProxyAction::ViewVertical) * cameraSpeedBiasVertical_};
}

Vec2 ControlInputManager::CameraControlInputNoReverse() const {
  if (!baseControlInputProxy_) return {};
  return {baseControlInputProxy_->GetAxis(ProxyAction::ViewHorizontal) * cameraSpeedBias_,
          baseControlInputProxy_->GetAxis(ProxyAction::ViewVertical) * cameraSpeedBias_};
}

std::optional<Vec3> ControlInputManager::CameraControlPosition() const {
  if (!IsCameraBeingControlled()) return std::nullopt;
  Zuq::Engine::RawInput* raw = Raw();
  Vec3 mouse = raw ? raw->MousePosition() : Vec3{};
  // The position is scaled by the speed but never reversed, and z passes through unchanged.
  return Vec3{mouse.x * cameraSpeedBias_, mouse.y * cameraSpeedBias_, mouse.z};
}

// ---------------------------------------------------------------- key maps

void ControlInputManager::EnableCategory(std::string_view category, ConflictList* conflicts) {
  // Checked first, so a bad key map changes no map.
  const std::string_view keyMapLayout = LayoutOf(keyMapType_);
  // Three layouts are enabled for each controller type: the common one, the one of the chosen key
  // map and the platform's. Combinations without a map are skipped by EnableLayout.
  for (ControllerType type : ControllerTypes) {
    for (std::string_view layout : {LayoutNameCommon, keyMapLayout, LayoutNamePlatform}) {
      EnableLayout(type, 0, category, layout, conflicts);
    }
  }
  // Only the main category records the key map; SaveSettings compares against it to decide whether
  // a refresh is needed.
  if (category == CategoryNameDefault) appliedKeyMap_ = keyMapType_;
}

void ControlInputManager::DisableCategory(std::string_view category) {
  if (!player_) return;
  // No layout is named, so maps of a previously chosen key map go off as well.
  for (ControllerType type : ControllerTypes) player_->SetMapsEnabled(false, type, category);
}

void ControlInputManager::EnableLayout(ControllerType type, int controllerId,
                                       std::string_view category, std::string_view layout,
                                       ConflictList* conflicts) {
  if (!player_) return;
  Zuq::Engine::ControllerMap* map = player_->GetMap(type, controllerId, category, layout);
  if (!map) return;
  map->enabled = true;
  if (!conflicts) return;
  // With a list given, clashing elements of other maps are switched off and recorded, the latest
  // first, so the caller knows which ones to turn back on. Without a list, clashes are left as
  // they are.
  for (const Zuq::Engine::ElementConflict& conflict : player_->FindConflicts(*map)) {
    if (conflict.map == map) continue;
    conflict.element->enabled = false;
    conflicts->insert(conflicts->begin(), conflict.element);
  }
}

void ControlInputManager::EnableCurrentKeyMaps() {
  if (!stack_.empty()) CurrentControlModeApplier()->EnableKeyMaps(*this);
}

void ControlInputManager::DisableCurrentKeyMaps() {
  if (!stack_.empty()) CurrentControlModeApplier()->DisableKeyMaps(*this);
}

void ControlInputManager::RefreshCurrentKeyMaps() {
  LayoutOf(keyMapType_);  // refused before anything changes
  // The mode's maps go off first and come back last, so that any conflicts it collects are worked
  // out against the new main maps and not the old ones.
  DisableCurrentKeyMaps();
  DisableCategory(CategoryNameDefault);
  EnableCategory(CategoryNameDefault, nullptr);
  EnableCurrentKeyMaps();
}

void ControlInputManager::SaveSettings() {
  std::string keyMap(KeyMapName(keyMapType_));  // refused before anything is written
  auto& prefs = world().Prefs();
  prefs.SetString(StoredSettingKey::KeyMap, std::move(keyMap));
  prefs.SetInt(StoredSettingKey::IsButtonDownRequiredToControlCamera,
               isButtonDownRequiredToControlCamera_ ? 1 : 0);
  prefs.SetInt(StoredSettingKey::IsHorizontalCameraControlReversed,
               isHorizontalCameraControlReversed_ ? 1 : 0);
  prefs.SetInt(StoredSettingKey::IsVerticalCameraControlReversed,
               isVerticalCameraControlReversed_ ? 1 : 0);
  // The plain bias is stored, not the signed multipliers; the reversal flags above carry the signs
  // and OnWake combines them again.
  prefs.SetFloat(StoredSettingKey::CameraSpeedBias, cameraSpeedBias_);
  prefs.Save();
  // A key map chosen in the settings reaches the maps now, not after a restart.
  if (keyMapType_ != appliedKeyMap_) RefreshCurrentKeyMaps();
}

}  // namespace Util
