#pragma once

// A zone that shows an action button while the local player stands in it. The button is a copy
// of a StalkingActionButton template on the dynamic canvas, following the zone on screen; a tap
// on it runs the zone's `action`. Walking out, disabling the zone or the player's controller
// leaving without a report (the trigger base) removes it.
//
// Only the local player's collider counts: a remote player in the zone shows nothing, and its
// leaving does not take the player's button away.
//
// Main thread only.

#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "foundation/ui/position_stalker.h"
#include "world/events/character_controller_collider_addon.h"

namespace Scenes::Field {

// What a tap on a stalking action button runs.
class IActionable {
 public:
  virtual ~IActionable() = default;
  virtual void Action() = 0;
};

// The button of an actionable zone. Before its first frame it finds, on the object its position
// stalker follows, the component implementing IActionable and adds its Action to the button's
// click.
class StalkingActionButton : public Zuq::Engine::Component {
 public:
  // Set in the template.
  Zuq::Engine::Ref<Zuq::Engine::Button> button;

 protected:
  void OnFirstFrame() override;
};

class ActionableArea : public CharacterControllerColliderAddon, public IActionable {
 public:
  // Scene values.
  Zuq::Engine::Event<> action;
  // A catalogue template root carrying a StalkingActionButton and a PositionStalker.
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> stalkingActionButtonTemplate;

  void Action() override { action.Raise(); }

  // The button shown now, or none.
  Util::PositionStalker* ShownButton() const { return positionStalker_.Get(); }

 protected:
  void OnWake() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnColliderEnter(Zuq::Engine::Collider& other) override;
  void OnColliderExit(Zuq::Engine::Collider* other) override;

 private:
  void DestroyButton();

  Zuq::Engine::Ref<Zuq::Engine::Collider> collider_;
  Zuq::Engine::Ref<Util::PositionStalker> positionStalker_;
  Zuq::Engine::Ref<Zuq::Engine::Collider> shownFor_;
};

}  // namespace Scenes::Field
