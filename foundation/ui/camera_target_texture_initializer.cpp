/*
 * Redirects a camera's output at wake and undoes that on destroy, through a reference that may be
 * empty at either time.
 */
#include "foundation/ui/camera_target_texture_initializer.h"

#include "engine/world.h"

namespace Util {

void CameraTargetTextureInitializer::OnWake() {
  Zuq::Engine::Camera* target = camera.Get();
  if (!target) {
    world().Log().Warning("CameraTargetTextureInitializer(" + Name() + "): no camera is set");
    return;
  }
  target->SetTargetTexture(renderTexture);
  target->SetEnabled(true);
}

void CameraTargetTextureInitializer::OnDestroyed() {
  // Just the target is reset; the camera stays enabled.
  if (Zuq::Engine::Camera* target = camera.Get()) target->SetTargetTexture(nullptr);
}

}  // namespace Util
