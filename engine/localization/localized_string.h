#pragma once

// A localized string: a string-table reference, an entry reference and format arguments,
// resolved for the selected locale. Listeners of its change event get the formatted text each
// time it resolves: in the platform phase after they subscribed, after the reference or the
// arguments changed (or RefreshString), and after the selected locale changed. Copies share one
// string, as references do. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/localization/smart_format.h"

namespace Zuq::Engine {

class World;

namespace detail {
struct LocalizedStringState {
  std::string table;
  std::string entry;
  std::shared_ptr<std::vector<FormatArgument>> arguments;
  Event<const std::string&> changed;
  bool dirty = false;
  bool tracked = false;
};
}  // namespace detail

class LocalizedString {
 public:
  using Token = Event<const std::string&>::Token;

  LocalizedString();
  LocalizedString(std::string table, std::string entry);

  void SetReference(std::string table, std::string entry);
  const std::string& TableReference() const { return state_->table; }
  const std::string& EntryReference() const { return state_->entry; }
  // No entry referenced: nothing to resolve.
  bool IsEmpty() const { return state_->table.empty() || state_->entry.empty(); }

  void SetArguments(std::vector<FormatArgument> arguments);
  // Uses this array itself, so later changes to it show at the next resolution.
  void ShareArguments(std::shared_ptr<std::vector<FormatArgument>> arguments);
  const std::vector<FormatArgument>& Arguments() const { return *state_->arguments; }
  const std::shared_ptr<std::vector<FormatArgument>>& SharedArguments() const {
    return state_->arguments;
  }

  // Subscribes on the current world's localization (World::Current()) or the given one.
  Token Subscribe(std::function<void(const std::string&)> listener);
  Token Subscribe(World& world, std::function<void(const std::string&)> listener);
  void Unsubscribe(Token token) { state_->changed.Remove(token); }
  std::size_t ListenerCount() const { return state_->changed.ListenerCount(); }
  // Resolves again in the next platform phase.
  void RefreshString() { state_->dirty = true; }
  // The text now, resolved on the spot (a missing entry warns).
  std::string GetLocalizedString(World& world) const;
  std::string GetLocalizedString() const;

  bool SameAs(const LocalizedString& other) const { return state_ == other.state_; }

  // A handle that does not keep the string alive.
  class WeakRef {
   public:
    // The string while someone still holds it.
    std::optional<LocalizedString> Lock() const {
      if (auto state = state_.lock()) return LocalizedString(std::move(state));
      return std::nullopt;
    }
    bool Expired() const { return state_.expired(); }

   private:
    friend class LocalizedString;
    std::weak_ptr<detail::LocalizedStringState> state_;
  };
  WeakRef Weak() const {
    WeakRef weak;
    weak.state_ = state_;
    return weak;
  }

 private:
  friend class Localization;
  explicit LocalizedString(std::shared_ptr<detail::LocalizedStringState> state)
      : state_(std::move(state)) {}
  std::shared_ptr<detail::LocalizedStringState> state_;
};

}  // namespace Zuq::Engine
