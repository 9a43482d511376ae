#pragma once

// Constraints make an object follow other transforms, after the animators of the frame
// (engine/animation/animation_pass.h). Each source has a weight; the result is the weighted mean
// over the sources of positive weight. When a constraint is activated (SetConstraintActive(true))
// it takes the offset of its object from each source as it is then, and keeps it: the object
// moves with its sources as if fixed to them. A source added while active takes its offset when
// added. An inactive or disabled constraint, or one whose sources weigh nothing, leaves the
// object alone.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace Zuq::Engine {

class SceneObject;

class Constraint : public Component {
 public:
  // The index of the new source. A weight below 0 is refused with std::invalid_argument.
  int AddSource(Transform& source, float weight);
  int SourceCount() const { return static_cast<int>(sources_.size()); }
  // The source's transform, or none once its object is gone.
  Transform* Source(int index) const;

  bool ConstraintActive() const { return active_; }
  void SetConstraintActive(bool active);

  // Moves the object to its sources now (the animation step does this each frame).
  void Apply();

 protected:
  struct SourceEntry {
    Ref<SceneObject> object;
    float weight = 0;
    Vec3 positionOffset{};  // in the source's rotation
    Quat rotationOffset{};
    Vec3 scaleRatio = Vec3::One();
  };

  void OnEnabled() override;
  void OnDisabled() override;
  virtual void TakeOffset(SourceEntry& source) const = 0;
  virtual void Follow(const std::vector<const SourceEntry*>& sources, float totalWeight) = 0;

 private:
  std::vector<SourceEntry> sources_;
  bool active_ = false;
};

// Follows the sources' position and rotation.
class ParentConstraint final : public Constraint {
 protected:
  void TakeOffset(SourceEntry& source) const override;
  void Follow(const std::vector<const SourceEntry*>& sources, float totalWeight) override;
};

// Follows the sources' world scale, through the object's local scale.
class ScaleConstraint final : public Constraint {
 protected:
  void TakeOffset(SourceEntry& source) const override;
  void Follow(const std::vector<const SourceEntry*>& sources, float totalWeight) override;
};

}  // namespace Zuq::Engine
