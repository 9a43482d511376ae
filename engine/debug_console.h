#pragma once

// The in-game debug console: a page of live options a tester changes while the game runs. One
// options object is registered as the console's current page; its options are grouped by
// category, in the order they were declared, and each is a bool, an int (with a range the
// console offers, or read-only) or an action. The console reads and writes them through the
// getters and setters the page gave, and tells its view which ones changed. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/event.h"

namespace Zuq::Engine {

class World;

enum class DebugOptionKind { Bool, Int, ReadOnlyInt, Action };

struct IntRange {
  int min;
  int max;
};

using DebugValue = std::variant<bool, int>;

struct DebugOption {
  std::string category;
  std::string name;
  DebugOptionKind kind = DebugOptionKind::Bool;
  std::optional<IntRange> range;  // an Int's, when it has one
  std::function<DebugValue()> get;
  std::function<void(DebugValue)> set;  // given a value of the option's own type
  std::function<void()> invoke;
};

// Base of the objects a console shows; the console owns its current one.
class DebugOptionsObject {
 public:
  virtual ~DebugOptionsObject() = default;
};

class DebugConsole {
 public:
  static DebugConsole& Of(World& world);

  // Builders of one option each, for a page's declarations.
  static DebugOption Bool(std::string category, std::string name, std::function<bool()> get,
                          std::function<void(bool)> set);
  static DebugOption Int(std::string category, std::string name, std::optional<IntRange> range,
                         std::function<int()> get, std::function<void(int)> set);
  static DebugOption ReadOnlyInt(std::string category, std::string name, std::function<int()> get);
  static DebugOption Action(std::string category, std::string name, std::function<void()> invoke);

  // Makes `page` the current options object with its options, replacing any earlier one. Two
  // options of one name are refused with std::invalid_argument, and nothing changes.
  void Register(std::unique_ptr<DebugOptionsObject> page, std::vector<DebugOption> options);
  // None before any registration.
  DebugOptionsObject* Current() const { return current_.get(); }

  // Categories in the order of their first option.
  std::vector<std::string> Categories() const;
  std::vector<const DebugOption*> OptionsIn(std::string_view category) const;
  const DebugOption* Find(std::string_view name) const;

  // Each refuses with std::invalid_argument an unknown name or an option of another kind, and
  // Set with std::out_of_range an int outside the option's range; a refused call changes
  // nothing. Set reports the option as changed after its setter ran.
  DebugValue Get(std::string_view name) const;
  void Set(std::string_view name, DebugValue value);
  void Invoke(std::string_view name);

  // Tells the view that an option's value changed.
  void ReportPropertyChanged(std::string_view name) { propertyChanged_.Raise(std::string(name)); }
  Event<const std::string&>& PropertyChanged() { return propertyChanged_; }

 private:
  const DebugOption& Require(std::string_view name) const;

  std::unique_ptr<DebugOptionsObject> current_;
  std::vector<DebugOption> options_;
  Event<const std::string&> propertyChanged_;
};

}  // namespace Zuq::Engine
