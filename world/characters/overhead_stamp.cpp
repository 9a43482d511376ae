/*
 * Runs a stamp's countdown and spawns stamps over a character. ShowOverheadStamp starts a routine
 * that awaits the template and instantiates it; the copy then turns with the camera and destroys
 * its object when its time runs out.
 */
#include "world/characters/overhead_stamp.h"

#include "engine/scene_object.h"
#include "engine/world.h"
#include "world/characters/in_game_character.h"

namespace Scenes::Character::Common {

void OverheadStamp::OnFirstFrame() {
  camera_ = world().FindFirstObjectOfType<Zuq::Engine::Camera>();
  remainingTime_ = timeToRemainInSeconds;
  FaceCamera();
}

void OverheadStamp::OnLateFrame() {
  FaceCamera();
  remainingTime_ -= world().Time().DeltaSeconds();
  if (remainingTime_ < 0) world().Destroy(sceneObject());
}

void OverheadStamp::FaceCamera() {
  if (auto* camera = camera_.Get()) {
    transform().SetRotation(Zuq::Engine::Quat::LookRotation(camera->transform().Forward()));
  }
}

void InGameCharacter::ShowOverheadStamp(const std::string& stampId) {
  // The lambda captures nothing: its closure dies with this statement, while the parameters are
  // copied into the coroutine and survive its suspension.
  StartRoutine([](InGameCharacter* self, std::string id) -> Zuq::Engine::Routine {
    OverheadStampLoader loader(self->world(), id);
    co_await &loader;
    if (!loader.Template()) co_return;
    Zuq::Engine::AssetCatalog::Of(self->world())
        .Instantiate(*loader.TemplateRoot(), self->overhead ? self->overhead : &self->transform());
  }(this, stampId));
}

}  // namespace Scenes::Character::Common
