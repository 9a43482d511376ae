#pragma once

// Points a camera at a render texture for as long as this component lives (a preview shown in a
// UI image, say): at wake the camera renders into the texture and is enabled; on destroy, when
// the camera still exists, it renders to the screen again.

#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/camera.h"

namespace Util {

class CameraTargetTextureInitializer : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Ref<Zuq::Engine::Camera> camera;
  std::shared_ptr<Zuq::Engine::RenderTexture> renderTexture;

 protected:
  void OnWake() override;
  void OnDestroyed() override;
};

}  // namespace Util
