/*
 * Edits and subscriptions act on a state block shared by all copies of a string, so a change
 * through one copy reaches listeners added through another. Setters store the new value and mark
 * the state dirty; Subscribe also hands the state to the world's Localization, while
 * GetLocalizedString resolves at once and leaves the flag alone.
 */
#include "engine/localization/localized_string.h"

#include "engine/localization/localization.h"
#include "engine/world.h"

namespace Zuq::Engine {

LocalizedString::LocalizedString() : state_(std::make_shared<detail::LocalizedStringState>()) {
  state_->arguments = std::make_shared<std::vector<FormatArgument>>();
}

LocalizedString::LocalizedString(std::string table, std::string entry) : LocalizedString() {
  state_->table = std::move(table);
  state_->entry = std::move(entry);
}

void LocalizedString::SetReference(std::string table, std::string entry) {
  state_->table = std::move(table);
  state_->entry = std::move(entry);
  state_->dirty = true;
}

void LocalizedString::SetArguments(std::vector<FormatArgument> arguments) {
  // A new array replaces the old one, so an array passed to ShareArguments earlier keeps its
  // contents.
  state_->arguments = std::make_shared<std::vector<FormatArgument>>(std::move(arguments));
  state_->dirty = true;
}

void LocalizedString::ShareArguments(std::shared_ptr<std::vector<FormatArgument>> arguments) {
  // Null becomes an empty array, because Arguments and GetLocalizedString dereference the pointer
  // unchecked.
  state_->arguments =
      arguments ? std::move(arguments) : std::make_shared<std::vector<FormatArgument>>();
  state_->dirty = true;
}

LocalizedString::Token LocalizedString::Subscribe(
    std::function<void(const std::string&)> listener) {
  return Subscribe(World::Current(), std::move(listener));
}

LocalizedString::Token LocalizedString::Subscribe(
    World& world, std::function<void(const std::string&)> listener) {
  Token token = state_->changed.Add(std::move(listener));
  state_->dirty = true;
  Localization::Of(world).Track(state_);
  return token;
}

std::string LocalizedString::GetLocalizedString(World& world) const {
  if (IsEmpty()) return {};
  return Localization::Of(world).Resolve(state_->table, state_->entry, *state_->arguments);
}

std::string LocalizedString::GetLocalizedString() const {
  return GetLocalizedString(World::Current());
}

}  // namespace Zuq::Engine
