/*
 * Places a frame object where its height fills the camera's view and gives static access to the UI
 * camera; the frame finds its camera among its parents on waking, the UI camera on its own object.
 */
#include "world/cameras/camera_frame.h"

#include <cmath>

#include "engine/render/camera.h"

namespace Scenes::Camera {

bool CameraFrame::IsVisible() const {
  auto* object = frame.Get();
  return object && object->ActiveSelf();
}

void CameraFrame::SetIsVisible(bool visible) {
  if (auto* object = frame.Get()) object->SetActive(visible);
}

void CameraFrame::OnWake() {
  ExclusiveComponent::OnWake();
  camera_ = sceneObject().GetComponentInParent<Zuq::Engine::Camera>(true);
}

void CameraFrame::OnFirstFrame() {
  auto* object = frame.Get();
  auto* camera = camera_.Get();
  if (!object || !camera) return;
  // Half the height over the tangent of half the view angle: height 1 at 60 degrees gives 0.5 /
  // 0.577 = 0.866.
  object->transform().localPosition.z =
      height * 0.5f / std::tan(camera->fieldOfView * 0.5f * Zuq::Engine::kDegToRad);
}

Zuq::Engine::Camera* GuiCamera::CurrentCamera() {
  auto* current = Current();
  return current ? current->camera_.Get() : nullptr;
}

void GuiCamera::OnWake() {
  ExclusiveComponent::OnWake();
  camera_ = GetComponent<Zuq::Engine::Camera>();
}

}  // namespace Scenes::Camera
