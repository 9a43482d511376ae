#pragma once

// Camera helpers: the frame overlay that shows the picture's limits, and the UI canvas's own
// camera.

#include "engine/object.h"
#include "engine/scene_object.h"
#include "foundation/core/exclusive_component.h"

namespace Zuq::Engine {
class Camera;
}

namespace Scenes::Camera {

// A frame object under a camera, placed on its first frame at the distance where a frame of
// `height` exactly fills the camera's view vertically.
class CameraFrame : public Util::ExclusiveComponent<CameraFrame> {
 public:
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> frame;
  float height = 1;

  // The frame object's active state (false without one).
  bool IsVisible() const;
  void SetIsVisible(bool visible);

 protected:
  void OnWake() override;
  void OnFirstFrame() override;

 private:
  Zuq::Engine::Ref<Zuq::Engine::Camera> camera_;
};

// The camera of the UI canvas.
class GuiCamera : public Util::ExclusiveComponent<GuiCamera> {
 public:
  // The camera of the latest GuiCamera, or none.
  static Zuq::Engine::Camera* CurrentCamera();

 protected:
  void OnWake() override;

 private:
  Zuq::Engine::Ref<Zuq::Engine::Camera> camera_;
};

}  // namespace Scenes::Camera
