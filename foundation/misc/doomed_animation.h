#pragma once

// Destroys its scene object once a one-shot animation has played to its end (short-lived effect
// objects): when the state playing on the watched layer of the object's animator reaches a
// normalized time of 1 and is the named state (any state when no name is given). The
// destruction is asked for once.

#include <string>

#include "engine/animation/animator.h"
#include "engine/component.h"
#include "engine/object.h"

namespace Util {

class DoomedAnimation : public Zuq::Engine::Component {
 public:
  int layerIndex = 0;
  std::string stateName;  // empty: any state

 protected:
  void OnWake() override;
  // Late, after the frame's animation step, so it reads the time as of this frame.
  void OnLateFrame() override;

 private:
  Zuq::Engine::Ref<Zuq::Engine::Animator> animator_;
  int stateNameHash_ = 0;
  bool destroyRequested_ = false;
  bool reportedMissingLayer_ = false;
};

}  // namespace Util
