#pragma once

// The input-mapping layer: named players, actions by name resolved once to ids, and controller
// maps that bind controller elements (keys, mouse buttons and axes, joystick and custom-controller
// buttons and axes) to actions. A map is keyed by (controller type, controller id, category,
// layout) and is enabled or not; each of its element mappings is enabled or not too. Once per
// frame, after the raw input is sampled, every player's actions are evaluated from its enabled
// maps on its enabled controllers, so every query of the frame is an array read.
//
// Evaluation of one action: each enabled element mapping contributes the element's value (1 or 0
// for a button, the axis value for an axis), negated when the mapping is negative. The axis is
// the contribution of largest magnitude (the first one on a tie); the action's button is held
// when some contribution is at least 0.5, its negative button when some is at most -0.5.
//
// Configuration is JSON:
//   {"actions": ["Jump", ...],
//    "players": [{"name": "Player", "joysticks": [0], "customControllers": [],
//                 "maps": [{"controller": "keyboard", "controllerId": 0, "category": "Default",
//                           "layout": "Default", "enabled": false,
//                           "elements": [{"action": "Jump", "element": "Space"},
//                                        {"action": "MoveHorizontal", "element": "A",
//                                         "negative": true, "enabled": true}]}]}]}
// Controllers are "keyboard", "mouse", "joystick" and "custom". Elements: a key's name
// (keyboard); "Button0".."Button4", "X", "Y", "Wheel" (mouse: X and Y are the pointer's movement
// in pixels this frame); "Button<n>", "Axis<n>" (joystick, custom controller).
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/input/raw_input.h"
#include "engine/time.h"

namespace Zuq::Engine {

class EngineLog;
class World;

enum class ControllerType { Keyboard = 0, Mouse = 1, Joystick = 2, Custom = 20 };

std::string_view ControllerTypeName(ControllerType type);

using ActionId = std::int32_t;
inline constexpr ActionId kNoAction = -1;

// An element of a controller. Keyboard buttons are indexed by Key; mouse axes are 0 (X), 1 (Y)
// and 2 (wheel).
struct ElementRef {
  enum class Kind { Button, Axis };
  Kind kind = Kind::Button;
  int index = 0;

  bool operator==(const ElementRef&) const = default;
};

struct ActionElementMap {
  ActionId action = kNoAction;
  ElementRef element;
  bool negative = false;  // contributes to the action's negative direction
  bool enabled = true;
};

struct ControllerMap {
  ControllerType type = ControllerType::Keyboard;
  int controllerId = 0;
  std::string category;
  std::string layout;
  bool enabled = false;
  std::vector<ActionElementMap> elements;
};

// An element mapping of another enabled map that assigns an element `element` of the checked
// map assigns too.
struct ElementConflict {
  ControllerMap* map;
  ActionElementMap* element;
};

struct Controller {
  ControllerType type;
  int id;
  bool enabled = true;
};

class InputMapper;

class InputPlayer {
 public:
  static constexpr float kButtonThreshold = 0.5f;
  // Two downs at most this far apart make a double press.
  static constexpr TimeSpan kDoublePressWindow = TimeSpan::FromMilliseconds(300);

  InputPlayer(const InputPlayer&) = delete;
  InputPlayer& operator=(const InputPlayer&) = delete;

  const std::string& Name() const { return name_; }

  // ---- maps (their addresses stay valid for the mapper's life)
  ControllerMap* GetMap(ControllerType type, int controllerId, std::string_view category,
                        std::string_view layout);
  std::vector<ControllerMap*> Maps();
  // Every map of `type` and `category`, of every controller and layout.
  void SetMapsEnabled(bool enabled, ControllerType type, std::string_view category);
  // The enabled element mappings of the player's other enabled maps, on the same controller,
  // that assign an element an enabled mapping of `map` assigns.
  std::vector<ElementConflict> FindConflicts(const ControllerMap& map);

  // ---- controllers
  Controller& Keyboard() { return keyboard_; }
  Controller& Mouse() { return mouse_; }
  std::span<Controller> Joysticks() { return joysticks_; }
  std::span<Controller> CustomControllers() { return customControllers_; }

  // ---- this frame's actions; an unknown id answers false and 0
  float GetAxis(ActionId action) const { return State(action).axis; }
  bool GetButton(ActionId action) const { return State(action).held; }
  bool GetButtonDown(ActionId action) const {
    const ActionState& s = State(action);
    return s.held && !s.prevHeld;
  }
  bool GetNegativeButtonDown(ActionId action) const {
    const ActionState& s = State(action);
    return s.negativeHeld && !s.prevNegativeHeld;
  }
  bool GetButtonUp(ActionId action) const {
    const ActionState& s = State(action);
    return !s.held && s.prevHeld;
  }
  bool GetButtonPrev(ActionId action) const { return State(action).prevHeld; }
  // Held, and for at least `seconds` of game time since the frame it went down.
  bool GetButtonTimedPress(ActionId action, float seconds) const;
  // Down this frame, at most kDoublePressWindow after the previous down; the press after a
  // completed double press starts a new one.
  bool GetButtonDoublePressDown(ActionId action) const { return State(action).doublePressDown; }

  // The same by name (resolved through the mapper; an unknown name warns once).
  float GetAxis(std::string_view action) const;
  bool GetButton(std::string_view action) const;
  bool GetButtonDown(std::string_view action) const;
  bool GetNegativeButtonDown(std::string_view action) const;
  bool GetButtonUp(std::string_view action) const;

 private:
  friend class InputMapper;

  struct ActionState {
    float axis = 0;
    bool held = false;
    bool prevHeld = false;
    bool negativeHeld = false;
    bool prevNegativeHeld = false;
    bool doublePressDown = false;
    bool pendingFirstDown = false;  // a down that a second one may complete into a double
    TimeSpan downAt{};
    TimeSpan firstDownAt{};
    TimeSpan now{};
  };

  InputPlayer(InputMapper& mapper, std::string name);
  const ActionState& State(ActionId action) const {
    static const ActionState kNone{};
    return action >= 0 && static_cast<std::size_t>(action) < actions_.size() ? actions_[action]
                                                                             : kNone;
  }
  Controller* FindController(ControllerType type, int id);
  float ElementValue(const ControllerMap& map, const ElementRef& element,
                     const RawInput& raw) const;
  void Update(const RawInput& raw, TimeSpan now, std::size_t actionCount);

  InputMapper& mapper_;
  std::string name_;
  Controller keyboard_{ControllerType::Keyboard, 0};
  Controller mouse_{ControllerType::Mouse, 0};
  std::vector<Controller> joysticks_;
  std::vector<Controller> customControllers_;
  std::vector<std::unique_ptr<ControllerMap>> maps_;
  std::vector<ActionState> actions_;
  struct Contribution {
    float axis = 0;
    bool held = false;
    bool negativeHeld = false;
  };
  std::vector<Contribution> scratch_;  // this frame's evaluation
};

class InputMapper {
 public:
  explicit InputMapper(EngineLog& log);
  ~InputMapper();
  InputMapper(const InputMapper&) = delete;
  InputMapper& operator=(const InputMapper&) = delete;

  // Adds the actions, players and maps of a configuration document (see the top of this
  // header). A malformed document is refused with std::invalid_argument naming the faulty
  // member, and nothing of it is added.
  void Configure(const nlohmann::json& document);
  void Configure(std::string_view jsonText);

  // The id of an action; an unknown name gives kNoAction and one warning per name.
  ActionId Action(std::string_view name);
  std::optional<ActionId> FindAction(std::string_view name) const;
  std::string_view ActionName(ActionId action) const;
  std::size_t ActionCount() const { return actionNames_.size(); }

  // None when no player has that name.
  InputPlayer* Player(std::string_view name);
  std::span<const std::unique_ptr<InputPlayer>> Players() const { return players_; }

  // Evaluates every player's actions for the frame that starts at `now`.
  void Update(const RawInput& raw, TimeSpan now);

 private:
  friend class InputPlayer;

  EngineLog& log_;
  std::vector<std::string> actionNames_;
  std::vector<std::unique_ptr<InputPlayer>> players_;
  std::unordered_set<std::string> warned_;
};

// The world's input: the source, the raw snapshot and the mapper, updated in this order once
// per frame in the platform phase.
class InputSystem {
 public:
  // Installs the input of `world` (once: a second call returns the first system, with its
  // source replaced when one is given). Without a source the program's source is used.
  static InputSystem& Install(World& world, std::unique_ptr<IInputSource> source = nullptr);
  // None when the world has no input installed.
  static InputSystem* Find(World& world);

  explicit InputSystem(World& world);
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  RawInput& Raw() { return raw_; }
  InputMapper& Mapper() { return mapper_; }
  IInputSource& Source() { return *source_; }
  void SetSource(std::unique_ptr<IInputSource> source);

 private:
  void Poll();

  World& world_;
  std::unique_ptr<IInputSource> source_;
  RawInput raw_;
  InputMapper mapper_;
  std::uint64_t hook_ = 0;
};

}  // namespace Zuq::Engine
