/*
 * Ties one subscription on the held string to the component's enabled state; a non-zero token_
 * marks it as live, so a repeated enable or disable changes nothing.
 */
#include "engine/localization/localize_string_event.h"

#include "engine/world.h"

namespace Zuq::Engine {

void LocalizeStringEvent::SetStringReference(LocalizedString string) {
  // Read before Unsubscribe, which zeroes the token.
  bool subscribed = token_ != 0;
  Unsubscribe();
  string_ = std::move(string);
  if (subscribed) Subscribe();
}

void LocalizeStringEvent::OnEnabled() {
  Subscribe();
}

void LocalizeStringEvent::OnDisabled() {
  Unsubscribe();
}

void LocalizeStringEvent::Subscribe() {
  if (token_ != 0) return;
  token_ = string_.Subscribe(world(), [this](const std::string& text) { UpdateString(text); });
}

void LocalizeStringEvent::Unsubscribe() {
  if (token_ == 0) return;
  string_.Unsubscribe(token_);
  token_ = 0;
}

}  // namespace Zuq::Engine
