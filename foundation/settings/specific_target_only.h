#pragma once

// Removes or disables, when it wakes, an object that does not belong on the running platform or
// in a release build. Group flags expand into the flags they stand for (and stay expanded).

#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Util {

class SpecificTargetOnly : public Zuq::Engine::Component {
 public:
  enum class Action { DestroyImmediate = 0, Destroy = 1, Disable = 2 };

  // What to act on; none: this component's own scene object.
  Zuq::Engine::Ref<Zuq::Engine::Object> target;
  bool allPlatforms = false;  // sets standalone and smartphone
  bool standalone = false;    // sets standaloneWindows64 and standaloneOsx
  bool standaloneWindows64 = false;
  bool standaloneOsx = false;
  bool smartphone = false;  // sets ios and android
  bool ios = false;
  bool android = false;
  bool editorSupport = false;  // keep in the editor: no effect in a built client
  bool developmentBuildOnly = false;
  Action action = Action::DestroyImmediate;

  int ExecutionOrder() const override { return Zuq::Engine::ExecutionOrders::SpecificTargetOnly; }

 protected:
  void OnWake() override;
};

}  // namespace Util
