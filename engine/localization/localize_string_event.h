#pragma once

// A component that keeps a localized string subscribed while it is enabled and raises
// OnUpdateString with each resolved text (a scene binds it to a text widget).

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/localization/localized_string.h"

namespace Zuq::Engine {

class LocalizeStringEvent : public Component {
 public:
  LocalizedString& StringReference() { return string_; }
  // Replaces the string; an enabled component moves its subscription to the new one.
  void SetStringReference(LocalizedString string);
  Event<const std::string&>& OnUpdateString() { return onUpdateString_; }
  void RefreshString() { string_.RefreshString(); }

 protected:
  // Each resolved text: raises OnUpdateString. A derived binding does its own work, then calls
  // this.
  virtual void UpdateString(const std::string& text) { onUpdateString_.Raise(text); }
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Subscribe();
  void Unsubscribe();

  LocalizedString string_;
  Event<const std::string&> onUpdateString_;
  LocalizedString::Token token_ = 0;
};

}  // namespace Zuq::Engine
