/*
 * Keeps one list of live targets per world and works out the geometry of flat quads for it. Waking
 * caches the sibling components, enabling then reads that cache to decide whether to join the
 * list, and disabling leaves it. GetNearest walks the list and leaves visibility and distance to
 * the virtual methods, so a new kind of target only has to supply those and its camera position.
 */
#include "world/cameras/focus/focus_target.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/core/kind_name.h"

namespace Scenes::Camera::Focus {

using Zuq::Engine::Ref;
using Zuq::Engine::Vec3;
using Zuq::Engine::World;

namespace {

struct Registry {
  std::vector<Ref<FocusTarget>> targets;
};

// Drops references whose target is gone before handing out the list, so callers can use each Get()
// without a null check. The result is the world's own list, not a copy.
std::vector<Ref<FocusTarget>>& Targets(World& world) {
  auto& targets = world.Statics<Registry>().targets;
  std::erase_if(targets, [](const Ref<FocusTarget>& t) { return !t; });
  return targets;
}

}  // namespace

bool FocusTargetBirdsEyeSupport::IsUsable() const {
  return !horizontalAngles.empty() && !verticalAngles.empty() && !magnifications.empty() &&
         !directionOfMovements.empty();
}

// ---------------------------------------------------------------- registry

std::vector<FocusTarget*> FocusTarget::FocusTargets() {
  return FocusTargets(World::Current());
}

// Copies the list into raw pointers, so enabling or disabling a target while walking the result
// does not disturb the loop. The pointers do not keep their targets alive.
std::vector<FocusTarget*> FocusTarget::FocusTargets(World& world) {
  std::vector<FocusTarget*> out;
  for (const auto& t : Targets(world)) out.push_back(t.Get());
  return out;
}

FocusTarget* FocusTarget::GetNearest(Vec3 position, float distanceMax, bool isVisibleOnly,
                                     std::optional<Vec3> forward) {
  return GetNearest(World::Current(), position, distanceMax, isVisibleOnly, forward);
}

FocusTarget* FocusTarget::GetNearest(World& world, Vec3 position, float distanceMax,
                                     bool isVisibleOnly, std::optional<Vec3> forward) {
  FocusTarget* nearest = nullptr;
  // Starting at the limit makes one strict comparison serve both rules: a target at exactly
  // distanceMax is refused, and a later one at an equal distance does not replace the first.
  float best = distanceMax;
  for (FocusTarget* target : FocusTargets(world)) {
    if (isVisibleOnly && !target->IsVisible()) continue;
    // A target at a right angle to `forward` gives 0 and stays in.
    if (forward && Vec3::Dot(target->transform().Forward(), *forward) < 0) continue;
    float distance = target->DistanceFrom(position);
    if (distance < best) {
      best = distance;
      nearest = target;
    }
  }
  return nearest;
}

void FocusTarget::OnWake() {
  frontViewSupport_ = GetComponent<FocusTargetFrontViewSupport>();
  birdsEyeSupport_ = GetComponent<FocusTargetBirdsEyeSupport>();
  fixedBirdsEyeSupport_ = GetComponent<FocusTargetFixedBirdsEyeSupport>();
}

void FocusTarget::OnEnabled() {
  if (!frontViewSupport_ && !birdsEyeSupport_ && !fixedBirdsEyeSupport_) {
    world().Log().Warning(sceneObject().Name() + " に付与された " + Util::KindName(typeid(*this)) +
                          " はフォーカスモードを一つもサポートしていません。");
    return;
  }
  auto& targets = Targets(world());
  // Guards against a second entry for the same target. One that was disabled and enabled again
  // goes to the end, which changes who wins a tie.
  if (std::find(targets.begin(), targets.end(), Ref<FocusTarget>(this)) == targets.end()) {
    targets.emplace_back(this);
  }
}

void FocusTarget::OnDisabled() {
  std::erase(Targets(world()), Ref<FocusTarget>(this));
}

// ---------------------------------------------------------------- quad

void FocusTargetQuad::OnWake() {
  // The base must run too: it fills the support references, and without them OnEnabled would
  // refuse to register the quad.
  FocusTarget::OnWake();
  meshFilter_ = GetComponent<Zuq::Engine::MeshFilter>();
  meshRenderer_ = GetComponent<Zuq::Engine::Renderer>();
}

bool FocusTargetQuad::IsVisible() const {
  auto* renderer = meshRenderer_.Get();
  return renderer && renderer->IsVisible();
}

float FocusTargetQuad::DistanceFrom(Vec3 position) const {
  auto* filter = meshFilter_.Get();
  if (!filter || !filter->mesh || filter->mesh->vertices.size() < 4) {
    // Infinity is never below the best distance so far, so GetNearest cannot pick such a quad
    // whatever limit it is given.
    return std::numeric_limits<float>::infinity();
  }
  const Vec3 a = transform().TransformPoint(filter->mesh->vertices[2]);
  const Vec3 b = transform().TransformPoint(filter->mesh->vertices[3]);
  const Vec3 edge = b - a;
  const float length2 = edge.SqrMagnitude();
  // The fraction along the edge of the point closest to `position`, held to 0..1 so that a point
  // past an end measures to that corner. An edge of no length uses its first vertex.
  const float t = length2 > 0 ? std::clamp(Vec3::Dot(position - a, edge) / length2, 0.0f, 1.0f) : 0;
  return Vec3::Distance(position, a + edge * t);
}

Vec3 FocusTargetQuad::WatchingCameraPosition(const Zuq::Engine::Camera& camera,
                                             float magnification) const {
  const Vec3 s = transform().LossyScale();
  const float aspect = camera.Aspect();
  // Each of these would divide by zero (or stand the camera behind the quad): no place.
  if (!(magnification > 0) || s.y == 0 || s.z == 0 || !(aspect > 0)) {
    world().Log().Error("FocusTargetQuad \"" + sceneObject().Name() +
                        "\" has no watching position: magnification " +
                        std::to_string(magnification) + ", scale " + std::to_string(s.x) + " x " +
                        std::to_string(s.y) + " x " + std::to_string(s.z));
    return camera.transform().Position();
  }
  // Above 1 the quad is wider than the view and h becomes the height that a view of its width
  // would have. At aspect 16/9, a 32 x 9 quad gives r = 2 and h = 18, while an 8 x 9 quad gives r
  // = 0.5 and keeps h = 9.
  const float r = std::abs(s.x / s.y) / aspect;
  const float h = r > 1 ? s.y * r : s.y;
  // Half the height over the tangent of half the field of view is the distance that fills the
  // view: 0.5 / tan(30°) * 9 = 7.794 for a height of 9 at 60 degrees. Dividing by s.z cancels the
  // scale that TransformPoint applies to local z.
  const float a = 0.5f / std::tan(camera.fieldOfView * 0.5f * Zuq::Engine::kDegToRad) *
                  std::abs(h) / s.z / magnification;
  return transform().TransformPoint({0, 0, -a});
}

}  // namespace Scenes::Camera::Focus
