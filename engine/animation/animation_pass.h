#pragma once

// The animation step of a frame, in FramePhase::BeforeLateFrame: the enabled animators advance,
// in the order they were enabled, then the enabled constraints follow their sources, in the order
// they were enabled. One per world; animators and constraints join it while enabled.

#include <cstdint>
#include <vector>

#include "engine/object.h"

namespace Zuq::Engine {

class Animator;
class Constraint;
class World;

class AnimationPass {
 public:
  static AnimationPass& Of(World& world);

  void Add(Animator& animator);
  void Remove(Animator& animator);
  void Add(Constraint& constraint);
  void Remove(Constraint& constraint);

 private:
  void Run(World& world);

  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<Constraint>> constraints_;
  std::uint64_t hook_ = 0;
};

}  // namespace Zuq::Engine
