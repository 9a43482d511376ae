#pragma once

// A scene that an area model brings with it: placed on the model's root object, it loads the
// scene of catalogue key `path` additively before its first frame and unloads it when the model
// goes. The transport's model step waits for Future before it reports the model ready.

#include <string>

#include "engine/async_operation.h"
#include "engine/component.h"
#include "engine/scene.h"
#include "foundation/async/future.h"

namespace Scenes::Field {

class AdditiveFieldRegionScene : public Zuq::Engine::Component {
 public:
  // Catalogue key of the scene; set in the model.
  std::string path;

  // Completes with the loaded scene (none when the load failed) once the load is done. The
  // scene is valid while this component lives.
  Util::Future<Zuq::Engine::Scene*> Future() const { return futureInternal_; }

 protected:
  void OnFirstFrame() override;
  // Unloads the scene. A scene still loading cannot be unloaded yet: that is logged as an
  // error, and it is unloaded by the shared host as soon as its load is done.
  void OnDestroyed() override;

 private:
  Zuq::Engine::Routine LoadRoutine();

  Util::FutureInternal<Zuq::Engine::Scene*> futureInternal_;
  bool loadStarted_ = false;
  Zuq::Engine::AsyncOperation<Zuq::Engine::Scene*> operation_;
};

}  // namespace Scenes::Field
