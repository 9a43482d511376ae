#pragma once

// Zones that act when a character comes in. An IntoArea raises its `action` for any character
// controller that enters (the engine reports an entry once per pair); a Transporter moves the
// local player to a marker, into a region when one is set, under a screen fade, and ignores
// every other character. Each zone switches its own collider with itself.
//
// Main thread only.

#include <string>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "world/events/actionable_area.h"
#include "world/transport/field_region.h"

namespace Scenes::Field {

class IntoArea : public Zuq::Engine::Component, public IActionable {
 public:
  Zuq::Engine::Event<> action;

  void Action() override { action.Raise(); }

 protected:
  void OnWake() override { collider_ = GetComponent<Zuq::Engine::Collider>(); }
  void OnEnabled() override { SetColliderEnabled(true); }
  void OnDisabled() override { SetColliderEnabled(false); }
  void OnZoneEnter(Zuq::Engine::Collider& other) override;

 private:
  void SetColliderEnabled(bool enabled);
  Zuq::Engine::Ref<Zuq::Engine::Collider> collider_;
};

class Transporter : public Zuq::Engine::Component {
 public:
  // Scene values.
  std::string positionMarkerId;
  Zuq::Engine::Ref<FieldRegion> fieldRegion;  // none: within the current area

 protected:
  void OnZoneEnter(Zuq::Engine::Collider& other) override;
};

}  // namespace Scenes::Field
