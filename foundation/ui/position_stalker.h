#pragma once

// UI elements that follow something on screen. A stalker shows its UI object at the screen point
// of a 3D target while the target is in front of the main camera (or in its plane), and hides it
// while the target is behind. The overlay form places itself at the target's screen point; the
// camera form at the same point as its canvas's camera maps it into the canvas's pixels (the
// canvas on its object, or the nearest above it). A slider moves its element up by the vertical
// offsets some event reports.
//
// A UI element is placed by its rectangle (its pivot goes to the point) and, like any object,
// by its transform: the overlay form sets its world position to (x, y, 0), the camera form its
// local position to the point relative to the canvas's pivot.

#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "foundation/core/exclusive_component.h"

namespace Zuq::Engine {
class Camera;
}  // namespace Zuq::Engine

namespace Util {

class PositionStalker : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> uiObject;

  // A live copy of a stalker template under `canvas`, following `target`; its components wake
  // inside the call. The template is a catalogue template root carrying the stalker.
  static PositionStalker& Instantiate(const PositionStalker& templateStalker,
                                      Zuq::Engine::Canvas& canvas, Zuq::Engine::Transform* target);

  // None once the target's object is gone. Setting enables the stalker exactly when there is
  // a target.
  Zuq::Engine::Transform* TargetTransform() const;
  void SetTargetTransform(Zuq::Engine::Transform* target);
  Zuq::Engine::SceneObject* UiObject() const { return uiObject.Get(); }

 protected:
  void OnWake() override;
  void OnFrame() override;
  // Puts the element where the target (in front of `mainCamera`) shows.
  virtual void Place(Zuq::Engine::Camera& mainCamera, Zuq::Engine::Vec3 target) = 0;
  // Moves the own rectangle's pivot to `point` (canvas pixels), when there is one.
  void PlaceRectangle(Zuq::Engine::Vec2 point);

 private:
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> target_;
  Zuq::Engine::Ref<Zuq::Engine::Camera> mainCamera_;
};

class PositionStalkerScreenSpaceOverlay : public PositionStalker {
 protected:
  void Place(Zuq::Engine::Camera& mainCamera, Zuq::Engine::Vec3 target) override;
};

class PositionStalkerScreenSpaceCamera : public PositionStalker {
 protected:
  void OnWake() override;
  void Place(Zuq::Engine::Camera& mainCamera, Zuq::Engine::Vec3 target) override;

 private:
  Zuq::Engine::Ref<Zuq::Engine::Canvas> canvas_;
};

class PositionSlider : public Zuq::Engine::Component {
 public:
  // Moves the element up by the change of `offsetY` (pixels) since the last report.
  void OffsetYChangeHandler(float offsetY);
  float OffsetY() const { return offsetY_; }

 private:
  float offsetY_ = 0;
};

// The canvas that dynamically made UI (stalkers of the field's zones, say) goes on: the newest
// woken instance's.
class DynamicCanvas : public ExclusiveComponent<DynamicCanvas> {
 public:
  static Zuq::Engine::Canvas* CurrentCanvas();

 protected:
  void OnWake() override;

 private:
  Zuq::Engine::Ref<Zuq::Engine::Canvas> canvas_;
};

}  // namespace Util
