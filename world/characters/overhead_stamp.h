#pragma once

// A short-lived picture above a character (the root of a stamp template): it faces the scene's
// first camera and destroys itself once it has been shown for its time.

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/camera.h"
#include "world/avatars/loaders.h"

namespace Scenes::Character::Common {

class OverheadStamp : public Zuq::Engine::Component {
 public:
  float timeToRemainInSeconds = 3;

  float RemainingTime() const { return remainingTime_; }

 protected:
  void OnFirstFrame() override;
  void OnLateFrame() override;

 private:
  void FaceCamera();

  Zuq::Engine::Ref<Zuq::Engine::Camera> camera_;
  float remainingTime_ = 0;
};

// The stamp template of an id: "Resources/Stamp/" + id + ".prefab". Only a registered key written
// exactly so is loaded, so a peer's id reaches nothing but a stamp.
class OverheadStampLoader : public ComponentLoader<OverheadStamp> {
 public:
  OverheadStampLoader(Zuq::Engine::World& world, std::string_view stampId)
      : ComponentLoader(world, KeyOf(stampId)) {}
  static std::string KeyOf(std::string_view stampId) {
    return "Resources/Stamp/" + std::string(stampId) + std::string(kTemplateExtension);
  }
};

}  // namespace Scenes::Character::Common
