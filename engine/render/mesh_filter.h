#pragma once

// The shape a renderer draws: a mesh of vertices in the object's local space (nothing else of a
// mesh is modelled). A renderer on an object with a mesh filter has its visibility worked out
// by the engine each frame, just before the late step: it is visible when it is enabled, its
// object is active and the mesh's vertices are not all outside one plane of the view frustum of
// some enabled camera. Renderers without a mesh keep the flag the program sets.

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace Zuq::Engine {

class Camera;

struct Mesh {
  std::vector<Vec3> vertices;

  // A unit quad in the x-y plane facing -z: (-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5), (0.5, 0.5),
  // so vertices 2 and 3 are its top edge.
  static std::shared_ptr<const Mesh> Quad();
};

class MeshFilter : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;

  // Whether `camera`'s frustum (between its clip planes) may contain some of the mesh: false
  // only when every vertex, in world space, lies outside one of its six planes. An empty mesh
  // is never seen.
  bool IsInFrustumOf(const Camera& camera) const;

 protected:
  void OnWake() override;
};

}  // namespace Zuq::Engine
