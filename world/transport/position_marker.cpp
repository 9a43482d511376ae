/*
 * Puts the local player on a marker found by id, at a newly drawn spot on each call, and sets the
 * renderer's visibility once, at the first frame.
 */
#include "world/transport/position_marker.h"

#include <utility>

#include "engine/render/renderer.h"
#include "engine/world.h"
#include "world/characters/my_player.h"

namespace Scenes::Field {

void PositionMarker::SetId(std::string newId) {
  std::string oldId = std::exchange(id, std::move(newId));
  // The field is already overwritten, so the old id survives only in this copy.
  OnIdUpdated(oldId);
}

bool PositionMarker::TransportTo(const std::string& markerId) {
  PositionMarker* marker = GetValue(markerId);
  if (!marker) return false;
  // True means the marker was found, even if Transport then moves nobody.
  marker->Transport();
  return true;
}

void PositionMarker::Transport() {
  auto* player = Character::MyPlayer::Current(world());
  if (!player) {
    world().Log().Warning("PositionMarker \"" + id + "\": ローカルプレイヤーがいません。");
    return;
  }
  const Zuq::Engine::Vec2 spot = world().Rng().InsideUnitCircle();
  // The disc's y becomes world z: range 2 at (-5, 0.5, 2) with spot (0.6, -0.8) gives (-3.8, 0.5,
  // 0.4).
  const Zuq::Engine::Vec3 at =
      transform().Position() + Zuq::Engine::Vec3{spot.x * range, 0, spot.y * range};
  player->Transport(at, transform().Forward());
}

void PositionMarker::OnFirstFrame() {
  if (auto* renderer = sceneObject().GetComponent<Zuq::Engine::Renderer>()) {
    renderer->SetEnabled(isVisible);
  }
}

}  // namespace Scenes::Field
