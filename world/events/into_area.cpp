/*
 * Turns trigger entries into a raised action or a transport; stays are not listened to, so
 * standing inside repeats nothing.
 */
#include "world/events/into_area.h"

#include "engine/world.h"
#include "world/transport/field_area_manager.h"

namespace Scenes::Field {

void IntoArea::OnZoneEnter(Zuq::Engine::Collider& /*other*/) {
  Action();
}

void IntoArea::SetColliderEnabled(bool enabled) {
  // A zone that found no collider on waking has nothing to switch.
  if (auto* collider = collider_.Get()) collider->SetEnabled(enabled);
}

void Transporter::OnZoneEnter(Zuq::Engine::Collider& other) {
  if (!BelongsToLocalPlayer(other)) return;
  FieldAreaManager* manager = FieldAreaManager::Current();
  if (!manager) {
    world().Log().Warning(Name() + ": FieldAreaManager がありません。");
    return;
  }
  manager->TransportTo(positionMarkerId, fieldRegion.Get());
}

}  // namespace Scenes::Field
