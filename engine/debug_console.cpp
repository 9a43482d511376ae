/*
 * Holds one page of options and looks them up by name with a linear search. The builders wrap
 * typed getters and setters into functions on DebugValue; Get, Set and Invoke check the option's
 * kind before calling them, so an empty function or a value of the wrong type is refused first.
 * Register swaps the whole list, which ends every pointer or reference to an earlier option.
 */
#include "engine/debug_console.h"

#include <algorithm>
#include <stdexcept>

#include "engine/world.h"

namespace Zuq::Engine {

DebugConsole& DebugConsole::Of(World& world) {
  return world.Statics<DebugConsole>();
}

namespace {

DebugOption Make(std::string category, std::string name, DebugOptionKind kind) {
  DebugOption o;
  o.category = std::move(category);
  o.name = std::move(name);
  o.kind = kind;
  return o;
}

}  // namespace

DebugOption DebugConsole::Bool(std::string category, std::string name, std::function<bool()> get,
                               std::function<void(bool)> set) {
  DebugOption o = Make(std::move(category), std::move(name), DebugOptionKind::Bool);
  o.get = [get = std::move(get)] { return DebugValue{get()}; };
  // std::get throws on a value of another type; Set has already checked the type by the time it
  // calls this.
  o.set = [set = std::move(set)](DebugValue v) { set(std::get<bool>(v)); };
  return o;
}

// The range is only stored here. The setter does not check it, so the limit holds just for changes
// made through Set.
DebugOption DebugConsole::Int(std::string category, std::string name, std::optional<IntRange> range,
                              std::function<int()> get, std::function<void(int)> set) {
  DebugOption o = Make(std::move(category), std::move(name), DebugOptionKind::Int);
  o.range = range;
  o.get = [get = std::move(get)] { return DebugValue{get()}; };
  o.set = [set = std::move(set)](DebugValue v) { set(std::get<int>(v)); };
  return o;
}

// `set` stays empty, and Set refuses this kind before reaching it.
DebugOption DebugConsole::ReadOnlyInt(std::string category, std::string name,
                                      std::function<int()> get) {
  DebugOption o = Make(std::move(category), std::move(name), DebugOptionKind::ReadOnlyInt);
  o.get = [get = std::move(get)] { return DebugValue{get()}; };
  return o;
}

DebugOption DebugConsole::Action(std::string category, std::string name,
                                 std::function<void()> invoke) {
  DebugOption o = Make(std::move(category), std::move(name), DebugOptionKind::Action);
  o.invoke = std::move(invoke);
  return o;
}

void DebugConsole::Register(std::unique_ptr<DebugOptionsObject> page,
                            std::vector<DebugOption> options) {
  for (auto it = options.begin(); it != options.end(); ++it) {
    // Compares each option with those before it. Names must be unique across categories too,
    // because Find looks at the name alone. The check runs before either member is touched, so a
    // throw leaves the current page in place.
    if (std::any_of(options.begin(), it,
                    [&](const DebugOption& o) { return o.name == it->name; })) {
      throw std::invalid_argument("two debug options named " + it->name);
    }
  }
  // The old options go before the old page, since their functions may point into it.
  options_ = std::move(options);
  current_ = std::move(page);
}

std::vector<std::string> DebugConsole::Categories() const {
  std::vector<std::string> out;
  for (const auto& o : options_) {
    if (std::find(out.begin(), out.end(), o.category) == out.end()) out.push_back(o.category);
  }
  return out;
}

// The pointers lead into `options_` and hold until the next Register.
std::vector<const DebugOption*> DebugConsole::OptionsIn(std::string_view category) const {
  std::vector<const DebugOption*> out;
  for (const auto& o : options_) {
    if (o.category == category) out.push_back(&o);
  }
  return out;
}

const DebugOption* DebugConsole::Find(std::string_view name) const {
  for (const auto& o : options_) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

const DebugOption& DebugConsole::Require(std::string_view name) const {
  const DebugOption* o = Find(name);
  if (!o) throw std::invalid_argument("no debug option " + std::string(name));
  return *o;
}

DebugValue DebugConsole::Get(std::string_view name) const {
  const DebugOption& o = Require(name);
  if (o.kind == DebugOptionKind::Action) {
    throw std::invalid_argument("debug option " + o.name + " is an action");
  }
  return o.get();
}

void DebugConsole::Set(std::string_view name, DebugValue value) {
  const DebugOption& o = Require(name);
  // Both the kind and the held type must match, so ReadOnlyInt and Action options accept no value
  // at all.
  const bool fits = (o.kind == DebugOptionKind::Bool && std::holds_alternative<bool>(value)) ||
                    (o.kind == DebugOptionKind::Int && std::holds_alternative<int>(value));
  if (!fits) throw std::invalid_argument("debug option " + o.name + " does not take that value");
  if (o.range) {
    const int v = std::get<int>(value);
    // Both bounds are allowed: a range of 0 to 10 takes 0 and 10 and refuses -1 and 11.
    if (v < o.range->min || v > o.range->max) {
      throw std::out_of_range("debug option " + o.name + " takes " + std::to_string(o.range->min) +
                              " to " + std::to_string(o.range->max));
    }
  }
  // Copies: the setter may register another page, which ends this option.
  const std::string changed = o.name;
  const auto set = o.set;
  set(value);
  // Reached only if the setter returned; one that throws reports no change.
  ReportPropertyChanged(changed);
}

void DebugConsole::Invoke(std::string_view name) {
  const DebugOption& o = Require(name);
  if (o.kind != DebugOptionKind::Action) {
    throw std::invalid_argument("debug option " + o.name + " is not an action");
  }
  const auto invoke = o.invoke;  // a copy: the action may register another page
  invoke();
}

}  // namespace Zuq::Engine
