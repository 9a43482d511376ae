/*
 * Builds localized strings out of arguments that are themselves localized, by counting the nested
 * strings that have yet to produce a text. The constructor subscribes to each nested string, and
 * the callbacks write into the shared argument array and lower the count. When it reaches zero,
 * the strings handed out earlier are filled and the ready event is raised.
 */
#include "foundation/ui/recursive_localized_string.h"

#include "engine/world.h"

namespace Util {

using Zuq::Engine::FormatArgument;
using LocalizedText = Zuq::Engine::LocalizedString;

RecursiveLocalizedString::RecursiveLocalizedString(std::string tableReference,
                                                   std::string entryReference,
                                                   std::vector<Argument> arguments)
    : RecursiveLocalizedString(Zuq::Engine::World::Current(), std::move(tableReference),
                               std::move(entryReference), std::move(arguments)) {}

RecursiveLocalizedString::RecursiveLocalizedString(Zuq::Engine::World& world,
                                                   std::string tableReference,
                                                   std::string entryReference,
                                                   std::vector<Argument> arguments)
    : tableReference_(std::move(tableReference)),
      entryReference_(std::move(entryReference)),
      replacedArguments_(std::make_shared<std::vector<FormatArgument>>(arguments.size())),
      resolved_(arguments.size(), false) {
  // Counted in full before the first subscription. Should Subscribe call back at once, two nested
  // strings go from 2 to 1 to 0; counting along the way would reach 0 after the first and fill
  // strings too early.
  for (const Argument& argument : arguments) {
    if (std::holds_alternative<LocalizedText>(argument)) ++countOfBlockingArguments_;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (auto* nested = std::get_if<LocalizedText>(&arguments[i])) {
      auto token = nested->Subscribe(
          world, [this, i](const std::string& text) { OnLocalizedStringChange(i, text); });
      // The string is kept beside its token because the destructor needs both to unsubscribe.
      nested_.emplace_back(*nested, token);
    } else {
      (*replacedArguments_)[i] = std::get<FormatArgument>(arguments[i]);
    }
  }
}

RecursiveLocalizedString::~RecursiveLocalizedString() {
  for (auto& [nested, token] : nested_) nested.Unsubscribe(token);
}

RecursiveLocalizedString::Token RecursiveLocalizedString::AddOnReady(
    std::function<void()> listener) {
  if (countOfBlockingArguments_ == 0 && listener) listener();
  return onReady_.Add(std::move(listener));
}

void RecursiveLocalizedString::OnLocalizedStringChange(std::size_t index, const std::string& text) {
  // Only the first text for an index lowers the count; later ones just replace the stored text.
  if (!resolved_[index]) {
    resolved_[index] = true;
    --countOfBlockingArguments_;
  }
  (*replacedArguments_)[index] = text;
  if (countOfBlockingArguments_ != 0) return;
  // Taken out of the member before filling, so each waiting string is filled once and later
  // changes find an empty list and only raise the event.
  std::vector<LocalizedText::WeakRef> due = std::move(pendingFills_);
  pendingFills_.clear();
  for (const auto& weak : due) {
    if (auto target = weak.Lock()) Fill(*target);
  }
  onReady_.Raise();
}

LocalizedText RecursiveLocalizedString::LocalizedString() {
  LocalizedText made;
  if (countOfBlockingArguments_ == 0) {
    Fill(made);
    return made;
  }
  // Expired entries are swept on each request made while blocked, so the list doesn't grow with
  // strings that callers have dropped.
  std::erase_if(pendingFills_, [](const LocalizedText::WeakRef& weak) { return weak.Expired(); });
  pendingFills_.push_back(made.Weak());
  return made;
}

void RecursiveLocalizedString::Fill(LocalizedText& target) const {
  // The arguments go in before the reference, so anything that setting the reference sets off
  // already finds them.
  target.ShareArguments(replacedArguments_);
  target.SetReference(tableReference_, entryReference_);
}

}  // namespace Util
