#pragma once

// A counted switch: each kind T deriving TemporarySettingApplier<T> is one switch of its own,
// on while at least one instance counts. An instance counts while its own switch
// (IsSelfEnabled, on unless the scene says otherwise) is on and it is active and enabled, so the
// counter follows exactly the instances that impose the setting: it never drifts and never goes
// negative, whatever order switches, enables and destroys come in. Listeners hear true when the
// first instance starts counting and false when the last one stops.
//
// A kind that wraps the enable or disable step calls the base step.

#include <functional>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/world.h"

namespace Util {

template <class T>
class TemporarySettingApplier : public Zuq::Engine::Component {
 public:
  using Token = Zuq::Engine::Event<bool>::Token;

  // On while any instance of T counts.
  static bool IsEnabled() {
    auto* world = Zuq::Engine::World::CurrentOrNull();
    return world && IsEnabled(*world);
  }
  // The switch of that world, for code that knows its own (a component asks its world()).
  static bool IsEnabled(Zuq::Engine::World& world) { return world.Statics<Switch>().counter > 0; }
  // Adds a listener and calls it at once with the current state.
  static Token AddOnChanged(std::function<void(bool)> listener) {
    auto& s = Zuq::Engine::World::Current().Statics<Switch>();
    Token token = s.onChanged.Add(listener);
    listener(s.counter > 0);
    return token;
  }
  // The same, dropped once `owner` is destroyed.
  static Token AddOnChanged(Zuq::Engine::Ref<Zuq::Engine::Object> owner,
                            std::function<void(bool)> listener) {
    auto& s = Zuq::Engine::World::Current().Statics<Switch>();
    Token token = s.onChanged.Add(owner, listener);
    listener(s.counter > 0);
    return token;
  }
  static void RemoveOnChanged(Token token) {
    if (auto* world = Zuq::Engine::World::CurrentOrNull()) {
      world->Statics<Switch>().onChanged.Remove(token);
    }
  }

  bool IsSelfEnabled() const { return isEnabled_; }
  // Stores the instance's own switch; it counts at once when it is active and enabled.
  void SetIsSelfEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    Recount();
  }

 protected:
  void OnEnabled() override { Recount(); }
  void OnDisabled() override { Recount(); }

 private:
  struct Switch {
    int counter = 0;
    Zuq::Engine::Event<bool> onChanged;
  };

  void Recount() {
    bool counts = isEnabled_ && IsActiveAndEnabled();
    if (counts == counted_) return;
    counted_ = counts;
    auto& s = world().template Statics<Switch>();
    if (counts) {
      if (++s.counter == 1) s.onChanged.Raise(true);
    } else {
      if (--s.counter == 0) s.onChanged.Raise(false);
    }
  }

  bool isEnabled_ = true;
  bool counted_ = false;
};

}  // namespace Util
