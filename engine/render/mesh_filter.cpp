/*
 * Decides once a frame which renderers with a mesh can be seen. Each mesh filter registers itself
 * on waking, and the first one in a world also installs the frame hook. The hook drops dead
 * filters, then tests each remaining mesh against the enabled cameras and writes the answer to the
 * renderers on the same object. That write replaces any flag the program set on them earlier.
 */
#include "engine/render/mesh_filter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

// The mesh filters of a world and the frame hook that updates their renderers, installed by the
// first mesh filter to wake.
struct MeshVisibility {
  std::vector<Ref<MeshFilter>> filters;
  bool hooked = false;
};

void UpdateVisibility(World& world) {
  auto& filters = world.Statics<MeshVisibility>().filters;
  // Must come before the loop below, which dereferences each handle unchecked.
  std::erase_if(filters, [](const Ref<MeshFilter>& f) { return !f; });
  const std::vector<Camera*>& cameras = Camera::AllEnabled(world);
  for (const Ref<MeshFilter>& ref : filters) {
    MeshFilter& filter = *ref;
    for (Renderer* renderer : filter.sceneObject().GetComponents<Renderer>()) {
      // With no enabled camera any_of is false, so everything with a mesh becomes invisible.
      bool visible = renderer->IsActiveAndEnabled() &&
                     std::any_of(cameras.begin(), cameras.end(),
                                 [&](Camera* c) { return filter.IsInFrustumOf(*c); });
      renderer->SetVisible(visible);
    }
  }
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::Quad() {
  // Built on first call and shared by all later callers; being const, no user can alter another's
  // quad.
  static const auto quad = std::make_shared<const Mesh>(
      Mesh{{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}});
  return quad;
}

bool MeshFilter::IsInFrustumOf(const Camera& camera) const {
  if (!mesh || mesh->vertices.empty()) return false;
  const Transform& eye = camera.transform();
  const Quat toView = eye.Rotation().Inverse();
  const Vec3 origin = eye.Position();
  const float tanHalfHeight = std::tan(camera.fieldOfView * 0.5f * kDegToRad);
  const float tanHalfWidth = tanHalfHeight * camera.Aspect();
  // One bit per plane a vertex lies outside of; the mesh is culled when some plane has every
  // vertex outside it.
  unsigned outsideAll = 0x3f;
  for (Vec3 local : mesh->vertices) {
    Vec3 v = toView * (transform().TransformPoint(local) - origin);
    unsigned outside = 0;
    if (v.z < camera.nearClipPlane) outside |= 1u << 0;
    if (v.z > camera.farClipPlane) outside |= 1u << 1;
    // The side planes widen with depth: at 60 degrees and aspect 16/9, z = 10 gives a limit of 10
    // * 0.577 * 1.778 = 10.26.
    if (v.x > v.z * tanHalfWidth) outside |= 1u << 2;
    if (v.x < -v.z * tanHalfWidth) outside |= 1u << 3;
    if (v.y > v.z * tanHalfHeight) outside |= 1u << 4;
    if (v.y < -v.z * tanHalfHeight) outside |= 1u << 5;
    outsideAll &= outside;
    // Further vertices can only clear bits, so the answer is settled. Vertices outside different
    // planes also end here, which makes the test err towards visible.
    if (outsideAll == 0) return true;
  }
  return false;
}

void MeshFilter::OnWake() {
  World& w = world();
  auto& state = w.Statics<MeshVisibility>();
  state.filters.emplace_back(this);
  // The flag lives in the world's statics, so each world gets one hook however many filters wake.
  if (!state.hooked) {
    state.hooked = true;
    World* hooked = &w;
    w.FrameHook(FramePhase::BeforeLateFrame).Add([hooked] { UpdateVisibility(*hooked); });
  }
}

}  // namespace Zuq::Engine
