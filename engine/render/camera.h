#pragma once

// A perspective camera as data: where it looks from, its vertical field of view and aspect, and
// what it renders into (the screen, or a render texture). Nothing is drawn; layers above project
// points with it, and canvases in camera mode take their pixels from it.

#include <memory>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/render_texture.h"

namespace Zuq::Engine {

class RectTransform;

class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  float fieldOfView = 60;  // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  // The first enabled camera on an active object tagged "MainCamera", or none.
  static Camera* Main(World& world);
  // The cameras enabled on active objects, in the order they were enabled: what per-frame
  // passes read instead of searching the scenes.
  static const std::vector<Camera*>& AllEnabled(World& world);

  // Width over height of what it renders into, unless set; ResetAspect goes back to that.
  float Aspect() const;
  void SetAspect(float aspect);
  void ResetAspect() { aspect_ = 0; }

  // None renders to the screen.
  const std::shared_ptr<RenderTexture>& TargetTexture() const { return targetTexture_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> texture) {
    targetTexture_ = std::move(texture);
  }
  // The pixel size of its target: the texture's, or the screen's.
  Vec2 PixelSize() const;

  // A world point in its pixels (x right, y up, from the bottom-left of its target) and, in z,
  // its distance in front of the camera along the forward axis (negative behind it). A point in
  // the camera's own plane is projected as if a hair in front, so no result is infinite.
  Vec3 WorldToScreenPoint(Vec3 world) const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  float aspect_ = 0;  // 0: follows the target
  std::shared_ptr<RenderTexture> targetTexture_;
};

// A point of a camera's pixels (the screen's for none) in the local coordinates of a rectangle:
// relative to the rectangle's pivot, in the pixels of its canvas. With a camera, the rectangle's
// canvas is taken to span that camera's pixels, so a canvas sized unlike its camera scales the
// point. False (and `local` untouched) when there is nothing to map through: a camera, or a
// canvas rectangle, of no size.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* camera, Vec2& local);

}  // namespace Zuq::Engine
