#pragma once

// Control input. Every game and menu input is read through one manager over the engine's
// input-mapping layer. Scene code asks a ControlInputProxy for one of 22 named actions; which
// proxy answers is decided by a stack of control modes: the bottom one is the free-roaming game
// mode, and windows, dialogs and phases without control push their own mode while they are
// enabled. The mode on top takes the actions it wants and lets the others pass through to the
// base proxy that the player, the cameras and the scene directors read. The current proxy
// follows a change of the stack at the end of that frame, so the frame in which a window opens
// still delivers its input to the previous mode.
//
// The manager also owns the master switch of all controllers, the device switches, the switch
// between pointer (mouse and touch) and cursor (keyboard or pad driving the UI selection) modes,
// the camera-control settings with their stored values, and the key map that selects alternate
// controller layouts. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_mapper.h"
#include "engine/math.h"
#include "foundation/core/singleton_component.h"

namespace Zuq::Engine {
class UiInputModule;
}

namespace Util {

class ControlInputProxy;

// Filled in by the UI layers: brings the focused window's cursor navigation up to date when
// cursor mode starts or ends. Found among the loaded objects; none, nothing is asked.
class ICursorNavigationHook {
 public:
  virtual ~ICursorNavigationHook() = default;
  virtual void UpdateCursorNavigation() = 0;
};

class ControlInputManager : public SingletonComponent<ControlInputManager> {
 public:
  class ControlInputProxyBase;
  class DefaultControlInputProxy;
  class IControlModeApplier;
  class DefaultControlModeApplier;
  class ControlModeApplier;
  class UiControlModeApplier;
  class DialogControlModeApplier;
  class NoControlModeApplier;
  class TextInputModeApplier;  // foundation/input/text_input_mode_applier.h

  // The names of the first 20 actions, for the manager's own direct queries.
  struct Action {
    static constexpr std::string_view MoveHorizontal = "MoveHorizontal";
    static constexpr std::string_view MoveVertical = "MoveVertical";
    static constexpr std::string_view ViewHorizontal = "ViewHorizontal";
    static constexpr std::string_view ViewVertical = "ViewVertical";
    static constexpr std::string_view Camera = "Camera";
    static constexpr std::string_view Emote = "Emote";
    static constexpr std::string_view Stamp = "Stamp";
    static constexpr std::string_view ViewEnable = "ViewEnable";
    static constexpr std::string_view ViewDisable = "ViewDisable";
    static constexpr std::string_view Jump = "Jump";
    static constexpr std::string_view LevitateUp = "LevitateUp";
    static constexpr std::string_view LevitateDown = "LevitateDown";
    static constexpr std::string_view Map = "Map";
    static constexpr std::string_view Menu = "Menu";
    static constexpr std::string_view Chat = "Chat";
    static constexpr std::string_view Quit = "Quit";
    static constexpr std::string_view UIHorizontal = "UIHorizontal";
    static constexpr std::string_view UIVertical = "UIVertical";
    static constexpr std::string_view UISubmit = "UISubmit";
    static constexpr std::string_view UICancel = "UICancel";
  };

  enum class KeyMapType : std::int32_t { StampLeftEmotionRight = 0, EmotionLeftStampRight = 1 };
  static constexpr KeyMapType KeyMapDefault = KeyMapType::StampLeftEmotionRight;

  static constexpr std::string_view PlayerNameMain = "Player";
  static constexpr std::string_view CategoryNameDefault = "Default";
  static constexpr std::string_view LayoutNameCommon = "Default";
  static constexpr std::string_view LayoutNameAlternate1 = "Alternate1";
  static constexpr std::string_view LayoutNameAlternate2 = "Alternate2";
  static constexpr std::string_view LayoutNamePlatform = "Android";
  static constexpr std::array<Zuq::Engine::ControllerType, 4> ControllerTypes = {
      Zuq::Engine::ControllerType::Keyboard, Zuq::Engine::ControllerType::Mouse,
      Zuq::Engine::ControllerType::Joystick, Zuq::Engine::ControllerType::Custom};

  // The stored preferences' keys, each equal to its name.
  struct StoredSettingKey {
    static constexpr std::string_view KeyMap = "KeyMap";
    static constexpr std::string_view IsButtonDownRequiredToControlCamera =
        "IsButtonDownRequiredToControlCamera";
    static constexpr std::string_view IsHorizontalCameraControlReversed =
        "IsHorizontalCameraControlReversed";
    static constexpr std::string_view IsVerticalCameraControlReversed =
        "IsVerticalCameraControlReversed";
    static constexpr std::string_view CameraSpeedBias = "CameraSpeedBias";
  };

  // Element mappings of other maps that a mode switched off, newest first.
  using ConflictList = std::vector<Zuq::Engine::ActionElementMap*>;

  // The layout of a key map: "Alternate1" or "Alternate2"; std::out_of_range for other values.
  static std::string_view LayoutOf(KeyMapType keyMap);
  static std::string_view KeyMapName(KeyMapType keyMap);
  // The key map a stored text names; none for any other text.
  static std::optional<KeyMapType> ParseKeyMap(std::string_view text);

  ControlInputManager();
  ~ControlInputManager() override;

  // ---- modes and proxies
  IControlModeApplier* CurrentControlModeApplier() const { return stack_.back(); }
  ControlInputProxy* BaseControlInputProxy() const { return baseControlInputProxy_; }
  ControlInputProxy* CurrentControlInputProxy() const { return currentControlInputProxy_; }
  void Push(IControlModeApplier& applier);
  void Remove(IControlModeApplier& applier);
  std::size_t StackDepth() const { return stack_.size(); }

  // ---- switches
  bool IsMasterEnabled() const { return isMasterEnabled_; }
  void SetIsMasterEnabled(bool value);
  bool IsKeyboardEnabled() const { return isKeyboardEnabled_; }
  void SetIsKeyboardEnabled(bool value);
  bool IsMouseAndTouchEnabled() const { return isMouseAndTouchEnabled_; }
  void SetIsMouseAndTouchEnabled(bool value);
  bool IsJoypadEnabled() const { return isJoypadEnabled_; }
  void SetIsJoypadEnabled(bool value);
  bool IsUiCursorEnabled() const { return isUiCursorEnabled_; }
  bool IsMouseCameraControlEnabled() const { return isMouseCameraControlEnabled_; }
  void SetIsMouseCameraControlEnabled(bool value) { isMouseCameraControlEnabled_ = value; }

  // The master switch held on by count: the first holder (a dialog mode, a foreground window)
  // remembers the switch and turns it on; the last one to let go puts the remembered value back.
  // So overlapping holders may let go in any order without leaving input off while one is still
  // open. A release without a hold does nothing. Setting the switch while it is held changes only
  // the value the last holder puts back.
  void HoldMasterEnabled();
  void ReleaseMasterEnabled();
  int MasterHolds() const { return masterHolds_; }

  // ---- camera settings (stored by SaveSettings)
  bool IsButtonDownRequiredToControlCamera() const { return isButtonDownRequiredToControlCamera_; }
  void SetIsButtonDownRequiredToControlCamera(bool value) {
    isButtonDownRequiredToControlCamera_ = value;
  }
  bool IsHorizontalCameraControlReversed() const { return isHorizontalCameraControlReversed_; }
  void SetIsHorizontalCameraControlReversed(bool value);
  bool IsVerticalCameraControlReversed() const { return isVerticalCameraControlReversed_; }
  void SetIsVerticalCameraControlReversed(bool value);
  float CameraSpeedBias() const { return cameraSpeedBias_; }
  void SetCameraSpeedBias(float value);
  KeyMapType KeyMap() const { return keyMapType_; }
  // Only stores the value; SaveSettings applies a changed key map.
  void SetKeyMap(KeyMapType value) { keyMapType_ = value; }

  // The mouse turns the camera: needs mouse and touch and mouse camera control on; then, with a
  // button required, while ViewDisable is held, otherwise while it is not.
  bool IsCameraBeingControlled() const;
  // The view axes through the base proxy, times the signed (reversible) multipliers.
  Zuq::Engine::Vec2 CameraControlInput() const;
  // The same with the unsigned speed bias on both axes.
  Zuq::Engine::Vec2 CameraControlInputNoReverse() const;
  // While the camera is being controlled, the mouse position with x and y times the speed bias.
  std::optional<Zuq::Engine::Vec3> CameraControlPosition() const;

  // In cursor mode, makes `object` the UI event system's selection; nothing otherwise.
  void Select(Zuq::Engine::SceneObject* object);

  // ---- key maps
  void EnableCategory(std::string_view category, ConflictList* conflicts);
  void DisableCategory(std::string_view category);
  void EnableLayout(Zuq::Engine::ControllerType type, int controllerId, std::string_view category,
                    std::string_view layout, ConflictList* conflicts);
  void EnableCurrentKeyMaps();
  void DisableCurrentKeyMaps();
  // Re-enables "Default" with the current key map between the current mode's key maps.
  void RefreshCurrentKeyMaps();

  // Writes the five stored settings and flushes the preferences; a key map that changed since
  // the maps were last enabled is applied at once.
  void SaveSettings();

  // A mode component being destroyed: its proxy stops being current at once, not at the end of
  // the frame, since its memory goes with it.
  void Forget(IControlModeApplier& applier);

  // ---- for the proxies
  Zuq::Engine::InputPlayer* InputPlayer() const { return player_; }
  // The input map's id of an action (resolved once at wake).
  Zuq::Engine::ActionId ActionIdOf(int action) const {
    return action >= 0 && static_cast<std::size_t>(action) < actionIds_.size()
               ? actionIds_[static_cast<std::size_t>(action)]
               : Zuq::Engine::kNoAction;
  }

 protected:
  void OnWake() override;
  void OnFrame() override;

 private:
  void ApplyMasterEnabled(bool value);
  Zuq::Engine::Routine SwitchProxyAtEndOfFrame();
  void RecomputeCameraMultipliers();
  void SetCursorMode(bool enabled);
  Zuq::Engine::RawInput* Raw() const;

  Zuq::Engine::UiInputModule* uiInputModule_ = nullptr;
  Zuq::Engine::InputPlayer* player_ = nullptr;
  bool isMasterEnabled_ = true;
  bool isKeyboardEnabled_ = true;
  bool isMouseAndTouchEnabled_ = true;
  bool isJoypadEnabled_ = true;
  bool isUiCursorEnabled_ = false;
  bool isMouseCameraControlEnabled_ = true;
  bool isButtonDownRequiredToControlCamera_ = true;
  bool isVerticalCameraControlReversed_ = false;
  bool isHorizontalCameraControlReversed_ = false;
  float cameraSpeedBias_ = 1.0f;
  float cameraSpeedBiasHorizontal_ = 1.0f;
  float cameraSpeedBiasVertical_ = 1.0f;
  KeyMapType keyMapType_ = KeyMapDefault;
  KeyMapType appliedKeyMap_ = KeyMapDefault;  // the key map "Default" was last enabled with
  Zuq::Engine::Vec3 previousMousePosition_;
  std::vector<IControlModeApplier*> stack_;
  ControlInputProxy* baseControlInputProxy_ = nullptr;
  ControlInputProxy* currentControlInputProxy_ = nullptr;

  int masterHolds_ = 0;
  bool masterBeforeHolds_ = true;
  std::unique_ptr<DefaultControlInputProxy> defaultProxy_;
  std::unique_ptr<DefaultControlModeApplier> defaultMode_;
  std::array<Zuq::Engine::ActionId, 22> actionIds_{};
};

// ---------------------------------------------------------------- proxies

class ControlInputManager::ControlInputProxyBase {
 public:
  virtual ~ControlInputProxyBase() = default;
  ControlInputProxyBase(const ControlInputProxyBase&) = delete;
  ControlInputProxyBase& operator=(const ControlInputProxyBase&) = delete;

  // The registered manager, or none. Every query asks: the manager is found once and then held
  // by a handle that reads none once it is destroyed.
  Util::ControlInputManager* ControlInputManager() const {
    if (auto* manager = manager_.Get()) return manager;
    return FindManager();
  }
  Zuq::Engine::InputPlayer* InputPlayer() const;
  // This proxy is the manager's current one.
  bool IsCurrent() const;

 protected:
  ControlInputProxyBase() = default;

 private:
  Util::ControlInputManager* FindManager() const;

  mutable Zuq::Engine::Ref<Util::ControlInputManager> manager_;
};

class ControlInputProxy : public ControlInputManager::ControlInputProxyBase {
 public:
  // The names of the values are the actions' names in the input map.
  enum class Action : std::int32_t {
    MoveHorizontal = 0,
    MoveVertical = 1,
    ViewHorizontal = 2,
    ViewVertical = 3,
    Camera = 4,
    Emote = 5,
    Stamp = 6,
    ViewEnable = 7,
    ViewDisable = 8,
    Jump = 9,
    LevitateUp = 10,
    LevitateDown = 11,
    Map = 12,
    Menu = 13,
    Chat = 14,
    Quit = 15,
    UIHorizontal = 16,
    UIVertical = 17,
    UISubmit = 18,
    UICancel = 19,
    NextTab = 20,
    PreviousTab = 21,
    Count = 22
  };
  static constexpr int kActionCount = static_cast<int>(Action::Count);
  // "" for Count and values outside the enum.
  static std::string_view ActionName(Action action);

  // Whether this proxy answers the action now. Count and values outside the enum never are.
  virtual bool IsActive(Action action) const = 0;

  // Each answers false or 0 unless the proxy is active for the action.
  float GetAxis(Action action) const;
  bool IsButtonHeld(Action action) const;
  bool IsButtonDown(Action action) const;
  bool IsNegativeButtonDown(Action action) const;
  bool IsButtonUp(Action action) const;
  bool IsButtonPrev(Action action) const;
  bool IsButtonTimedPress(Action action, float seconds) const;
  bool IsButtonDoublePressDown(Action action) const;

 private:
  // `ask(player, id)` when the proxy answers the action, else `none`.
  template <class R, class Ask>
  R Query(Action action, R none, Ask&& ask) const;
};

inline bool ControlInputManager::ControlInputProxyBase::IsCurrent() const {
  auto* manager = ControlInputManager();
  return manager && manager->CurrentControlInputProxy() == this;
}

// The base proxy: answers everything while it is current, and otherwise exactly what the
// current proxy does not take.
class ControlInputManager::DefaultControlInputProxy final : public ControlInputProxy {
 public:
  bool IsActive(Action action) const override;
};

// A mode's proxy: answers, while it is current, the actions whose flag is set (all at first).
class OverridingControlInputProxy final : public ControlInputProxy {
 public:
  OverridingControlInputProxy() { isActive_.fill(true); }
  void SetActive(Action action, bool value);
  bool IsActive(Action action) const override;

 private:
  std::array<bool, kActionCount> isActive_{};
};

// ---------------------------------------------------------------- modes

class ControlInputManager::IControlModeApplier {
 public:
  virtual ~IControlModeApplier() = default;
  virtual Util::ControlInputProxy* ControlInputProxy() = 0;
  virtual void EnableKeyMaps(Util::ControlInputManager& manager) = 0;
  virtual void DisableKeyMaps(Util::ControlInputManager& manager) = 0;
};

// The bottom of the stack: the base proxy, and no key maps of its own.
class ControlInputManager::DefaultControlModeApplier final : public IControlModeApplier {
 public:
  explicit DefaultControlModeApplier(Util::ControlInputManager& manager)
      : controlInputManager_(manager) {}
  Util::ControlInputProxy* ControlInputProxy() override {
    return controlInputManager_.BaseControlInputProxy();
  }
  void EnableKeyMaps(Util::ControlInputManager&) override {}
  void DisableKeyMaps(Util::ControlInputManager&) override {}

 private:
  Util::ControlInputManager& controlInputManager_;
};

// A mode component: pushes itself while it is enabled. Its categories' maps are enabled while it
// is on top, and take every element they share with other enabled maps, which come back when the
// mode's maps are disabled again.
class ControlInputManager::ControlModeApplier : public Zuq::Engine::Component,
                                                public IControlModeApplier {
 public:
  Util::ControlInputProxy* ControlInputProxy() override { return &overridingControlInputProxy_; }
  virtual std::vector<std::string_view> CategoryNames() const = 0;

  // Read by windows and tab switchers that sit under the mode.
  Util::OverridingControlInputProxy& OverridingControlInputProxy() {
    return overridingControlInputProxy_;
  }
  bool IsKeyMapsEnabled() const { return isEnabled_; }

  void Enable(Util::ControlInputManager& manager);
  void Disable(Util::ControlInputManager& manager);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  Util::OverridingControlInputProxy overridingControlInputProxy_;
  bool isEnabled_ = false;
  ConflictList disabledActionElementMaps_;
};

// The mode of windows: the "UI" maps, no mouse camera, and the actions it passes through.
class ControlInputManager::UiControlModeApplier : public ControlModeApplier {
 public:
  // Cleared in the mode's proxy before its first frame, so they reach the base proxy.
  std::vector<Util::ControlInputProxy::Action> passingThroughActions;

  std::vector<std::string_view> CategoryNames() const override { return {"UI"}; }
  void EnableKeyMaps(Util::ControlInputManager& manager) override;
  void DisableKeyMaps(Util::ControlInputManager& manager) override;

 protected:
  void OnFirstFrame() override;
};

// The mode of modal dialogs: takes every action (a passing-through list is not applied) and
// holds the master switch on while it is enabled.
class ControlInputManager::DialogControlModeApplier : public UiControlModeApplier {
 protected:
  void OnFirstFrame() override {}
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  bool holdsMaster_ = false;
};

// No control at all: no maps, and a proxy that takes everything and that nobody reads.
class ControlInputManager::NoControlModeApplier : public ControlModeApplier {
 public:
  std::vector<std::string_view> CategoryNames() const override { return {}; }
  void EnableKeyMaps(Util::ControlInputManager&) override {}
  void DisableKeyMaps(Util::ControlInputManager&) override {}
};

// The component forms that scene objects carry.
class UiControlModeApplier : public ControlInputManager::UiControlModeApplier {};
class DialogControlModeApplier : public ControlInputManager::DialogControlModeApplier {};
class NoControlModeApplier : public ControlInputManager::NoControlModeApplier {};

}  // namespace Util
