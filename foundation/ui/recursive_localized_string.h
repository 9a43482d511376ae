#pragma once

// A localized text whose format arguments may themselves be localized strings: it waits until
// every nested string has produced a text and only then hands out a localized string with plain
// arguments. Each nested string's listener keeps the latest text at its index in one shared
// array, so the handed-out strings show later texts (a locale switch, say) at their next
// resolution, and OnReady is raised again on every later change.
//
// Resolution is tracked per index, so a nested string that resolves to an empty text unblocks,
// and one that resolves twice counts once. Main thread only; not copyable (the nested strings'
// listeners point at it) and unsubscribed from them when destroyed.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/event.h"
#include "engine/localization/localized_string.h"
#include "engine/localization/smart_format.h"

namespace Zuq::Engine {
class World;
}

namespace Util {

class RecursiveLocalizedString {
 public:
  using Argument = std::variant<Zuq::Engine::FormatArgument, Zuq::Engine::LocalizedString>;
  using Token = Zuq::Engine::Event<>::Token;

  // Subscribes every nested string on the world (World::Current() when none is given).
  RecursiveLocalizedString(std::string tableReference, std::string entryReference,
                           std::vector<Argument> arguments);
  RecursiveLocalizedString(Zuq::Engine::World& world, std::string tableReference,
                           std::string entryReference, std::vector<Argument> arguments);
  ~RecursiveLocalizedString();
  RecursiveLocalizedString(const RecursiveLocalizedString&) = delete;
  RecursiveLocalizedString& operator=(const RecursiveLocalizedString&) = delete;

  // Adding while nothing blocks calls the listener at once, then adds it.
  Token AddOnReady(std::function<void()> listener);
  void RemoveOnReady(Token token) { onReady_.Remove(token); }
  std::size_t OnReadyListenerCount() const { return onReady_.ListenerCount(); }

  // A new localized string, filled with the references and the shared arguments once nothing
  // blocks (at once when nothing does). Strings dropped before that are forgotten.
  Zuq::Engine::LocalizedString LocalizedString();

  int CountOfBlockingArguments() const { return countOfBlockingArguments_; }
  const std::vector<Zuq::Engine::FormatArgument>& ReplacedArguments() const {
    return *replacedArguments_;
  }
  // Handed-out strings still waiting to be filled.
  std::size_t PendingFills() const { return pendingFills_.size(); }

 private:
  void OnLocalizedStringChange(std::size_t index, const std::string& text);
  void Fill(Zuq::Engine::LocalizedString& target) const;

  std::string tableReference_;
  std::string entryReference_;
  std::shared_ptr<std::vector<Zuq::Engine::FormatArgument>> replacedArguments_;
  std::vector<bool> resolved_;  // per index: a nested string that has produced a text
  int countOfBlockingArguments_ = 0;
  Zuq::Engine::Event<> onReady_;
  std::vector<Zuq::Engine::LocalizedString::WeakRef> pendingFills_;
  std::vector<std::pair<Zuq::Engine::LocalizedString, Zuq::Engine::LocalizedString::Token>> nested_;
};

}  // namespace Util
