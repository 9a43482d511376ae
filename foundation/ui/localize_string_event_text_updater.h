#pragma once

// Writes the text of a localized-string event component, formatted with one integer, into a UI
// text. A scene binds OnUpdate to the event component's update.

#include "engine/component.h"
#include "engine/localization/localize_string_event.h"
#include "engine/object.h"
#include "engine/ui/text.h"

namespace Util {

class LocalizeStringEventTextUpdater : public Zuq::Engine::Component {
 public:
  void SetEvent(Zuq::Engine::LocalizeStringEvent* event) { event_ = event; }
  void SetValue(int value) { value_ = value; }
  int Value() const { return value_; }
  void SetTarget(Zuq::Engine::Text* target) { target_ = target; }

  // Formats the event's current text with the value as its only argument into the target;
  // nothing when the event or the target is gone.
  void OnUpdate();

 private:
  Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent> event_;
  int value_ = 0;
  Zuq::Engine::Ref<Zuq::Engine::Text> target_;
};

}  // namespace Util
