#pragma once

// A renderer of a mesh deformed by a skeleton: the bone transforms it follows, in the mesh's bone
// order, and the root bone its bounds follow. The transforms belong to other objects; the
// renderer holds weak handles, so a destroyed bone reads as none.

#include <vector>

#include "engine/object.h"
#include "engine/render/renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Zuq::Engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  // None for a bone whose object is gone.
  std::vector<Transform*> Bones() const {
    std::vector<Transform*> out;
    for (const auto& b : bones_) out.push_back(b ? &b->transform() : nullptr);
    return out;
  }
  void SetBones(const std::vector<Transform*>& bones) {
    bones_.clear();
    for (Transform* b : bones) bones_.emplace_back(b ? &b->sceneObject() : nullptr);
  }
  Transform* RootBone() const { return rootBone_ ? &rootBone_->transform() : nullptr; }
  void SetRootBone(Transform* bone) { rootBone_ = bone ? &bone->sceneObject() : nullptr; }

 private:
  std::vector<Ref<SceneObject>> bones_;
  Ref<SceneObject> rootBone_;
};

}  // namespace Zuq::Engine
