/*
 * Turns raw device input into named actions for each player. Configure reads a JSON document into
 * action names, players and controller maps, and an action's id is its index in the list of names.
 * Once per platform poll InputSystem samples its source into raw_ and then has the mapper update
 * its players, which fold their enabled map elements into one state per action. The queries read
 * that state, so their answers change only with the next poll. Queries by name look the id up
 * first and then go through the queries by id.
 */
#include "engine/input/input_mapper.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/log.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

using Json = nlohmann::json;

struct NamedControllerType {
  ControllerType type;
  std::string_view name;
};
// Serves both directions: Configure looks up the type by name, ControllerTypeName the name by
// type.
constexpr NamedControllerType kControllerTypeNames[] = {{ControllerType::Keyboard, "keyboard"},
                                                        {ControllerType::Mouse, "mouse"},
                                                        {ControllerType::Joystick, "joystick"},
                                                        {ControllerType::Custom, "custom"}};

// These are this file's own indices: ParseElement writes them into an ElementRef and ElementValue
// reads them back, so the two must agree.
constexpr int kMouseAxisX = 0;
constexpr int kMouseAxisY = 1;
constexpr int kMouseAxisWheel = 2;

// Every refusal goes through here; `where` is a path into the document such as
// "players[0].maps[2]", so the author of the map can find the spot.
[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw std::invalid_argument("input map: " + where + ": " + what);
}

const Json& Member(const Json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) Refuse(where, std::string("missing \"") + key + "\"");
  return *it;
}

std::string Text(const Json& object, const char* key, const std::string& where) {
  const Json& v = Member(object, key, where);
  if (!v.is_string()) Refuse(where, std::string("\"") + key + "\" is not a string");
  return v.get<std::string>();
}

// A missing flag takes the fallback, but one of the wrong type is refused rather than ignored.
bool Flag(const Json& object, const char* key, bool fallback, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) Refuse(where, std::string("\"") + key + "\" is not true or false");
  return it->get<bool>();
}

int Integer(const Json& value, const std::string& where) {
  // The range is checked on the 64-bit value, so the conversion to int below cannot lose anything.
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
      value.get<std::int64_t>() > 1'000'000) {
    Refuse(where, "not a controller id (a whole number from 0)");
  }
  return value.get<int>();
}

const Json& ArrayMember(const Json& object, const char* key, const std::string& where) {
  // Static because the function returns a reference: a missing array reads as an empty one that
  // outlives the call.
  static const Json kEmpty = Json::array();
  auto it = object.find(key);
  if (it == object.end()) return kEmpty;
  if (!it->is_array()) Refuse(where, std::string("\"") + key + "\" is not an array");
  return *it;
}

// "Button3" -> 3 for prefix "Button"; none when the text is not the prefix and a number.
std::optional<int> Numbered(std::string_view text, std::string_view prefix) {
  if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return {};
  std::string_view digits = text.substr(prefix.size());
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The number must use up the whole rest of the text, so "Button3x" is refused, as is
  // "Button256".
  if (ec != std::errc{} || end != digits.data() + digits.size() || n < 0 || n > 255) return {};
  return n;
}

// The same name can be valid on one type and not on another: "Axis0" exists on a joystick but not
// on a mouse, whose axes are "X", "Y" and "Wheel". None means the device has no such element, and
// Configure refuses the document.
std::optional<ElementRef> ParseElement(ControllerType type, std::string_view name) {
  using Kind = ElementRef::Kind;
  switch (type) {
    case ControllerType::Keyboard:
      if (auto key = KeyFromName(name)) return ElementRef{Kind::Button, static_cast<int>(*key)};
      return {};
    case ControllerType::Mouse:
      if (name == "X") return ElementRef{Kind::Axis, kMouseAxisX};
      if (name == "Y") return ElementRef{Kind::Axis, kMouseAxisY};
      if (name == "Wheel") return ElementRef{Kind::Axis, kMouseAxisWheel};
      // Numbered allows up to 255, so the mouse needs its own tighter limit.
      if (auto b = Numbered(name, "Button"); b && *b < kMouseButtonCount) {
        return ElementRef{Kind::Button, *b};
      }
      return {};
    case ControllerType::Joystick:
    case ControllerType::Custom:
      if (auto b = Numbered(name, "Button")) return ElementRef{Kind::Button, *b};
      if (auto a = Numbered(name, "Axis")) return ElementRef{Kind::Axis, *a};
      return {};
  }
  return {};
}

}  // namespace

std::string_view ControllerTypeName(ControllerType type) {
  for (const auto& t : kControllerTypeNames) {
    if (t.type == type) return t.name;
  }
  return "unknown";
}

// ---------------------------------------------------------------- players

InputPlayer::InputPlayer(InputMapper& mapper, std::string name)
    : mapper_(mapper), name_(std::move(name)) {}

// The four values together identify a map; Configure refuses a second map with the same four. The
// map stays owned by the player.
ControllerMap* InputPlayer::GetMap(ControllerType type, int controllerId, std::string_view category,
                                   std::string_view layout) {
  for (auto& m : maps_) {
    if (m->type == type && m->controllerId == controllerId && m->category == category &&
        m->layout == layout) {
      return m.get();
    }
  }
  return nullptr;
}

std::vector<ControllerMap*> InputPlayer::Maps() {
  std::vector<ControllerMap*> out;
  for (auto& m : maps_) out.push_back(m.get());
  return out;
}

// Changes every layout and every controller id of the type and category. The next Update sees the
// change.
void InputPlayer::SetMapsEnabled(bool enabled, ControllerType type, std::string_view category) {
  for (auto& m : maps_) {
    if (m->type == type && m->category == category) m->enabled = enabled;
  }
}

// Compares a map with this player's other enabled maps on the same controller and returns their
// enabled elements that it also uses. The enabled flag of `map` itself is not looked at, so a map
// can be checked before it is switched on. The results point into the other maps' element lists
// and do not survive a change to those lists.
std::vector<ElementConflict> InputPlayer::FindConflicts(const ControllerMap& map) {
  std::vector<ElementConflict> out;
  for (auto& other : maps_) {
    if (other.get() == &map || !other->enabled || other->type != map.type ||
        other->controllerId != map.controllerId) {
      continue;
    }
    for (ActionElementMap& theirs : other->elements) {
      if (!theirs.enabled) continue;
      bool shared =
          std::any_of(map.elements.begin(), map.elements.end(), [&](const ActionElementMap& ours) {
            return ours.enabled && ours.element == theirs.element;
          });
      if (shared) out.push_back({other.get(), &theirs});
    }
  }
  return out;
}

// A player has one keyboard and one mouse, so their id is ignored here, although GetMap still
// tells maps with different ids apart. Joysticks and custom controllers are found only if they
// were assigned to the player.
Controller* InputPlayer::FindController(ControllerType type, int id) {
  switch (type) {
    case ControllerType::Keyboard:
      return &keyboard_;
    case ControllerType::Mouse:
      return &mouse_;
    case ControllerType::Joystick:
    case ControllerType::Custom: {
      auto& list = type == ControllerType::Joystick ? joysticks_ : customControllers_;
      auto it =
          std::find_if(list.begin(), list.end(), [&](const Controller& c) { return c.id == id; });
      return it == list.end() ? nullptr : &*it;
    }
  }
  return nullptr;
}

// Gives the element's value before any sign change: buttons are 0 or 1, axes are passed on as the
// device reports them.
float InputPlayer::ElementValue(const ControllerMap& map, const ElementRef& e,
                                const RawInput& raw) const {
  const bool button = e.kind == ElementRef::Kind::Button;
  switch (map.type) {
    case ControllerType::Keyboard:
      // ParseElement makes only button references for a keyboard, so the index is a Key.
      return raw.GetKey(static_cast<Key>(e.index)) ? 1.0f : 0.0f;
    case ControllerType::Mouse:
      if (button) return raw.GetMouseButton(e.index) ? 1.0f : 0.0f;
      // Mouse axes are movement since the last sample, not a position, and are not limited to the
      // range -1 to 1.
      if (e.index == kMouseAxisX) return raw.MouseDelta().x;
      if (e.index == kMouseAxisY) return raw.MouseDelta().y;
      return raw.MouseScroll().y;
    case ControllerType::Joystick:
    case ControllerType::Custom: {
      const DeviceState* d = map.type == ControllerType::Joystick
                                 ? raw.Joystick(map.controllerId)
                                 : raw.CustomController(map.controllerId);
      // A controller that is assigned but not present reads as being at rest.
      if (!d) return 0.0f;
      return button ? (d->Button(e.index) ? 1.0f : 0.0f) : d->Axis(e.index);
    }
  }
  return 0.0f;
}

// Works in two passes: the first gathers what all enabled elements say about each action, the
// second compares that with the previous poll to find presses. Calling it twice for one poll would
// lose the down edges, because the second call would already see the action as held before.
void InputPlayer::Update(const RawInput& raw, TimeSpan now, std::size_t actionCount) {
  // Actions keep their index when more are added, so growing the list preserves the state of the
  // old ones.
  actions_.resize(actionCount);
  scratch_.assign(actionCount, Contribution{});

  for (const auto& map : maps_) {
    if (!map->enabled) continue;
    const Controller* controller = FindController(map->type, map->controllerId);
    // A map for a joystick the player does not own adds nothing, even when it is enabled.
    if (!controller || !controller->enabled) continue;
    for (const ActionElementMap& m : map->elements) {
      if (!m.enabled || m.action < 0 || static_cast<std::size_t>(m.action) >= actionCount) {
        continue;
      }
      float v = ElementValue(*map, m.element, raw);
      if (m.negative) v = -v;
      Contribution& c = scratch_[static_cast<std::size_t>(m.action)];
      // The strongest input wins instead of a sum: 0.3 from a stick and -1 from a key give -1. On
      // a tie the earlier element stays, so two opposite keys held together give the sign of the
      // first one in map order.
      if (std::fabs(v) > std::fabs(c.axis)) c.axis = v;
      // Held is judged per element, not from the final axis, so opposite keys can make both the
      // positive and the negative side held at once.
      if (v >= kButtonThreshold) c.held = true;
      if (v <= -kButtonThreshold) c.negativeHeld = true;
    }
  }

  for (std::size_t a = 0; a < actionCount; ++a) {
    ActionState& s = actions_[a];
    // The old state must be saved before it is overwritten, as the press test below depends on the
    // difference.
    s.prevHeld = s.held;
    s.prevNegativeHeld = s.negativeHeld;
    s.held = scratch_[a].held;
    s.negativeHeld = scratch_[a].negativeHeld;
    s.axis = scratch_[a].axis;
    s.now = now;
    s.doublePressDown = false;
    if (s.held && !s.prevHeld) {
      s.downAt = now;
      // Of three quick presses the second is a double press and clears the pending mark, so the
      // third starts a new pair. A second press that comes too late becomes the first of a new
      // pair.
      if (s.pendingFirstDown && now - s.firstDownAt <= kDoublePressWindow) {
        s.doublePressDown = true;
        s.pendingFirstDown = false;
      } else {
        s.pendingFirstDown = true;
        s.firstDownAt = now;
      }
    }
  }
}

// True on every poll from the given time after the press until release, not just once. A new press
// restarts the time.
bool InputPlayer::GetButtonTimedPress(ActionId action, float seconds) const {
  const ActionState& s = State(action);
  return s.held && s.now - s.downAt >= TimeSpan::FromSeconds(seconds);
}

float InputPlayer::GetAxis(std::string_view action) const {
  return GetAxis(mapper_.Action(action));
}
bool InputPlayer::GetButton(std::string_view action) const {
  return GetButton(mapper_.Action(action));
}
bool InputPlayer::GetButtonDown(std::string_view action) const {
  return GetButtonDown(mapper_.Action(action));
}
bool InputPlayer::GetNegativeButtonDown(std::string_view action) const {
  return GetNegativeButtonDown(mapper_.Action(action));
}
bool InputPlayer::GetButtonUp(std::string_view action) const {
  return GetButtonUp(mapper_.Action(action));
}

// ---------------------------------------------------------------- mapper

InputMapper::InputMapper(EngineLog& log) : log_(log) {}
InputMapper::~InputMapper() = default;

void InputMapper::Configure(std::string_view jsonText) {
  // Parsing with exceptions turned off gives a discarded value on bad text, so the caller sees the
  // same kind of error as for any other refusal.
  Json document = Json::parse(jsonText, nullptr, false);
  if (document.is_discarded()) Refuse("document", "not valid JSON");
  Configure(document);
}

void InputMapper::Configure(const Json& document) {
  if (!document.is_object()) Refuse("document", "not a JSON object");

  // Everything is checked and built aside first, so a refused document adds nothing.
  std::vector<std::string> names = actionNames_;
  const Json& actions = ArrayMember(document, "actions", "document");
  for (std::size_t i = 0; i < actions.size(); ++i) {
    std::string where = "actions[" + std::to_string(i) + "]";
    if (!actions[i].is_string() || actions[i].get<std::string>().empty()) {
      Refuse(where, "not an action name");
    }
    std::string name = actions[i].get<std::string>();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  // Searches the merged list, so elements may use actions from earlier documents as well as from
  // this one.
  auto actionId = [&](const std::string& name, const std::string& where) {
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) Refuse(where, "unknown action \"" + name + "\"");
    return static_cast<ActionId>(it - names.begin());
  };

  // What one player entry will add, kept apart until the whole document has passed. Exactly one of
  // `existing` and `made` is set; an existing player is not touched before the commit below.
  struct NewPlayer {
    InputPlayer* existing;
    std::unique_ptr<InputPlayer> made;
    std::vector<int> joysticks, customs;
    std::vector<std::unique_ptr<ControllerMap>> maps;
  };
  std::vector<NewPlayer> players;
  const Json& playerList = ArrayMember(document, "players", "document");
  for (std::size_t p = 0; p < playerList.size(); ++p) {
    std::string where = "players[" + std::to_string(p) + "]";
    const Json& pj = playerList[p];
    if (!pj.is_object()) Refuse(where, "not an object");
    NewPlayer np{Player(Text(pj, "name", where)), nullptr, {}, {}, {}};
    if (!np.existing) {
      np.made.reset(new InputPlayer(*this, Text(pj, "name", where)));
    }
    for (const char* key : {"joysticks", "customControllers"}) {
      const Json& ids = ArrayMember(pj, key, where);
      for (std::size_t i = 0; i < ids.size(); ++i) {
        int id = Integer(ids[i], where + "." + key + "[" + std::to_string(i) + "]");
        (key[0] == 'j' ? np.joysticks : np.customs).push_back(id);
      }
    }
    InputPlayer& target = np.existing ? *np.existing : *np.made;
    const Json& maps = ArrayMember(pj, "maps", where);
    for (std::size_t m = 0; m < maps.size(); ++m) {
      std::string mw = where + ".maps[" + std::to_string(m) + "]";
      const Json& mj = maps[m];
      if (!mj.is_object()) Refuse(mw, "not an object");
      auto map = std::make_unique<ControllerMap>();
      std::string controller = Text(mj, "controller", mw);
      auto type = std::find_if(std::begin(kControllerTypeNames), std::end(kControllerTypeNames),
                               [&](const auto& t) { return t.name == controller; });
      if (type == std::end(kControllerTypeNames)) {
        Refuse(mw, "unknown controller \"" + controller + "\"");
      }
      map->type = type->type;
      auto id = mj.find("controllerId");
      map->controllerId = id == mj.end() ? 0 : Integer(*id, mw + ".controllerId");
      map->category = Text(mj, "category", mw);
      map->layout = Text(mj, "layout", mw);
      // Maps start disabled unless the document says otherwise, while elements start enabled.
      map->enabled = Flag(mj, "enabled", false, mw);
      auto duplicate = [&](const std::unique_ptr<ControllerMap>& o) {
        return o->type == map->type && o->controllerId == map->controllerId &&
               o->category == map->category && o->layout == map->layout;
      };
      // Checks the maps the player already has as well as those staged from this entry, which
      // GetMap cannot see yet.
      if (target.GetMap(map->type, map->controllerId, map->category, map->layout) ||
          std::any_of(np.maps.begin(), np.maps.end(), duplicate)) {
        Refuse(mw, "a second " + controller + " map of category \"" + map->category +
                       "\" and layout \"" + map->layout + "\"");
      }
      const Json& elements = ArrayMember(mj, "elements", mw);
      for (std::size_t e = 0; e < elements.size(); ++e) {
        std::string ew = mw + ".elements[" + std::to_string(e) + "]";
        const Json& ej = elements[e];
        if (!ej.is_object()) Refuse(ew, "not an object");
        ActionElementMap aem;
        aem.action = actionId(Text(ej, "action", ew), ew);
        std::string element = Text(ej, "element", ew);
        auto ref = ParseElement(map->type, element);
        if (!ref) Refuse(ew, "no element \"" + element + "\" on a " + controller);
        aem.element = *ref;
        aem.negative = Flag(ej, "negative", false, ew);
        aem.enabled = Flag(ej, "enabled", true, ew);
        map->elements.push_back(aem);
      }
      np.maps.push_back(std::move(map));
    }
    players.push_back(std::move(np));
  }

  // From here on nothing is refused. The ids stored in the staged elements are indices into this
  // list, so it is taken over together with the maps.
  actionNames_ = std::move(names);
  for (NewPlayer& np : players) {
    InputPlayer& target = np.existing ? *np.existing : *np.made;
    for (int id : np.joysticks) {
      // Naming an id the player already has is harmless and keeps that controller's state.
      if (!target.FindController(ControllerType::Joystick, id)) {
        target.joysticks_.push_back({ControllerType::Joystick, id});
      }
    }
    for (int id : np.customs) {
      if (!target.FindController(ControllerType::Custom, id)) {
        target.customControllers_.push_back({ControllerType::Custom, id});
      }
    }
    for (auto& m : np.maps) target.maps_.push_back(std::move(m));
    // Only the pointer moves, not the player, so `target` stays valid.
    if (np.made) players_.push_back(std::move(np.made));
  }
}

ActionId InputMapper::Action(std::string_view name) {
  if (auto id = FindAction(name)) return *id;
  // Warns once per unknown name, since a query by name may run every frame.
  if (warned_.insert(std::string(name)).second) {
    log_.Warning("input map has no action \"" + std::string(name) +
                 "\": its queries answer false and 0");
  }
  return kNoAction;
}

std::optional<ActionId> InputMapper::FindAction(std::string_view name) const {
  auto it = std::find(actionNames_.begin(), actionNames_.end(), name);
  if (it == actionNames_.end()) return std::nullopt;
  return static_cast<ActionId>(it - actionNames_.begin());
}

std::string_view InputMapper::ActionName(ActionId action) const {
  if (action < 0 || static_cast<std::size_t>(action) >= actionNames_.size()) return {};
  return actionNames_[static_cast<std::size_t>(action)];
}

// Names are compared exactly; null when there is no such player.
InputPlayer* InputMapper::Player(std::string_view name) {
  for (auto& p : players_) {
    if (p->Name() == name) return p.get();
  }
  return nullptr;
}

void InputMapper::Update(const RawInput& raw, TimeSpan now) {
  for (auto& p : players_) p->Update(raw, now, actionNames_.size());
}

// ---------------------------------------------------------------- the world's input

InputSystem& InputSystem::Install(World& world, std::unique_ptr<IInputSource> source) {
  if (InputSystem* existing = world.FindService<InputSystem>()) {
    if (source) existing->SetSource(std::move(source));
    return *existing;
  }
  auto& system = world.SetService(std::make_unique<InputSystem>(world));
  if (source) system.SetSource(std::move(source));
  return system;
}

InputSystem* InputSystem::Find(World& world) {
  return world.FindService<InputSystem>();
}

InputSystem::InputSystem(World& world)
    : world_(world), source_(std::make_unique<ProgramInputSource>()), mapper_(world.Log()) {
  raw_.Attach(source_.get());
  // The hook captures this object, so the destructor has to remove it before the system goes away.
  hook_ = world_.FrameHook(FramePhase::PlatformPoll).Add([this] { Poll(); });
}

InputSystem::~InputSystem() {
  world_.FrameHook(FramePhase::PlatformPoll).Remove(hook_);
}

// The source must not be null, as it is used at once. The raw input is attached to the new source,
// which then also takes over the current pointer visibility.
void InputSystem::SetSource(std::unique_ptr<IInputSource> source) {
  source_ = std::move(source);
  raw_.Attach(source_.get());
  source_->SetPointerVisible(raw_.PointerVisible());
}

void InputSystem::Poll() {
  // Sampling comes first, or the actions would lag one poll behind the devices.
  raw_.Sample(*source_, world_.Time());
  mapper_.Update(raw_, world_.Time().time);
}

}  // namespace Zuq::Engine
