/*
 * Projects world points into a camera's pixels, maps pixels into a rectangle's local coordinates,
 * and keeps each world's list of enabled cameras. PixelSize is the base of the size arithmetic:
 * Aspect divides it, WorldToScreenPoint scales by both, and the rectangle mapping compares it with
 * the canvas's span. The list sits in the world's statics, is changed by the enable and disable
 * steps, and is handed out by reference, so a caller sees later changes to it.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "engine/scene_object.h"
#include "engine/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

constexpr float kPlaneEpsilon = 1e-6f;

// The pivot is a fraction of the size counted from the minimum corner: a 40 x 40 rectangle from
// (80, 80) with pivot (0.5, 0.5) gives (100, 100).
Vec2 PivotPoint(const RectTransform& rect) {
  Rect r = rect.WorldRect();
  Vec2 size = r.Size();
  return {r.min.x + size.x * rect.pivot.x, r.min.y + size.y * rect.pivot.y};
}

// The world's enabled cameras, kept by their own enable and disable steps.
struct EnabledCameras {
  std::vector<Camera*> cameras;
};

}  // namespace

const std::vector<Camera*>& Camera::AllEnabled(World& world) {
  return world.Statics<EnabledCameras>().cameras;
}

// Appends without looking for an existing entry, so one enable must be matched by one disable
// before the next.
void Camera::OnEnabled() {
  world().Statics<EnabledCameras>().cameras.push_back(this);
}

void Camera::OnDisabled() {
  std::erase(world().Statics<EnabledCameras>().cameras, this);
}

// Walks the result of the object search, not the enabled list, so the order of enabling does not
// decide which camera wins.
Camera* Camera::Main(World& world) {
  for (Camera* camera : world.FindObjectsOfType<Camera>()) {
    if (camera->IsActiveAndEnabled() && camera->sceneObject().CompareTag(kMainCameraTag)) {
      return camera;
    }
  }
  return nullptr;
}

float Camera::Aspect() const {
  if (aspect_ > 0) return aspect_;
  Vec2 size = PixelSize();
  // A target of no height gives 1 instead of a division by zero.
  return size.y > 0 ? size.x / size.y : 1.0f;
}

void Camera::SetAspect(float aspect) {
  // Written as a negated comparison so that NaN, for which every ordering test is false, is
  // refused too. Zero must be refused because aspect_ uses it to mean "follow the target".
  if (!(aspect > 0) || !std::isfinite(aspect)) {
    throw std::invalid_argument("a camera's aspect must be a finite value above 0, not " +
                                std::to_string(aspect));
  }
  aspect_ = aspect;
}

Vec2 Camera::PixelSize() const {
  if (auto texture = TargetTexture()) {
    return {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
  }
  const Screen& screen = Screen::Of(world());
  return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Transform& t = transform();
  Vec3 view = t.Rotation().Inverse() * (world - t.Position());
  float depth = view.z;
  // Only the divisor is replaced; the depth returned stays exact. Farther behind the camera the
  // divisor is negative, which mirrors the point through the centre of the image.
  float divisor = std::abs(depth) < kPlaneEpsilon ? kPlaneEpsilon : depth;
  float halfHeight = std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
  float halfWidth = halfHeight * Aspect();
  Vec2 size = PixelSize();
  float ndcX = view.x / (divisor * halfWidth);
  float ndcY = view.y / (divisor * halfHeight);
  // Maps -1..1 onto 0..size. With a 90 degree field of view and 1000 x 500 pixels, view point (10,
  // 5, 10) has ndcX 10 / (10 * 2) = 0.5, hence x = 1.5 * 0.5 * 1000 = 750.
  return {(ndcX + 1) * 0.5f * size.x, (ndcY + 1) * 0.5f * size.y, depth};
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* camera, Vec2& local) {
  Vec2 canvasPoint = screenPoint;
  if (camera) {
    Vec2 pixels = camera->PixelSize();
    const Canvas* canvas = Canvas::Nearest(rect.sceneObject());
    const RectTransform* root = canvas ? canvas->GetComponent<RectTransform>() : nullptr;
    // Both refusals come before `local` is written, and they keep zero sizes out of the scaling
    // below.
    if (!root || pixels.x <= 0 || pixels.y <= 0) return false;
    Rect area = root->WorldRect();
    Vec2 span = area.Size();
    if (span.x <= 0 || span.y <= 0) return false;
    canvasPoint = {area.min.x + screenPoint.x * span.x / pixels.x,
                   area.min.y + screenPoint.y * span.y / pixels.y};
  }
  local = canvasPoint - PivotPoint(rect);
  return true;
}

}  // namespace Zuq::Engine
