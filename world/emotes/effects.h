#pragma once

// Visual effects that emote animations start through animation events (AnimationEventHandler):
// each effect template's root carries an EffectController, which takes text commands from the
// animation and is cancelled when the animator leaves the state that started it. The kinds find
// the avatar through the Avatar above the effect, and their bones under its root bone by name.

#include <array>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Scenes::Character::Common {

class EffectController : public Zuq::Engine::Component {
 public:
  // Does nothing in the base.
  virtual void SendCommand(const std::string& command);
  // Destroys the effect's object in the base.
  virtual void Cancel();

 protected:
  // A live copy of a loaded template under `parent`; none for a template that is gone.
  Zuq::Engine::SceneObject* Spawn(const Zuq::Engine::Ref<Zuq::Engine::SceneObject>& templateRoot,
                                  Zuq::Engine::Transform& parent);
  // The avatar's bone of that name, or none.
  Zuq::Engine::Transform* FindBone(std::string_view name) const;
  void DestroyIfAlive(Zuq::Engine::Ref<Zuq::Engine::SceneObject>& object);
};

}  // namespace Scenes::Character::Common

namespace Effect {

using TemplateRef = Zuq::Engine::Ref<Zuq::Engine::SceneObject>;

// Balloons in both hands.
class Stickballoon final : public Scenes::Character::Common::EffectController {
 public:
  TemplateRef templateL;
  TemplateRef templateR;
  void Cancel() override;

 protected:
  void OnFirstFrame() override;

 private:
  TemplateRef left_;
  TemplateRef right_;
};

// A glow stick in the right hand.
class Penlight final : public Scenes::Character::Common::EffectController {
 public:
  TemplateRef templateRoot;  // the scene value "template" (a keyword here)
  void Cancel() override;

 protected:
  void OnFirstFrame() override;

 private:
  TemplateRef instance_;
};

// An aura that loops until "end", then plays its end.
class MaximumCharge final : public Scenes::Character::Common::EffectController {
 public:
  TemplateRef loopEffect;
  TemplateRef endEffect;
  void SendCommand(const std::string& command) override;

 protected:
  void OnFirstFrame() override;

 private:
  TemplateRef current_;
};

// A trail that stays on the pelvis.
class DashWind final : public Scenes::Character::Common::EffectController {
 protected:
  void OnFirstFrame() override;
  void OnLateFrame() override;

 private:
  Zuq::Engine::Transform* pelvis_ = nullptr;
};

// A beam fired from both hands: "charge", "fire" and "end" move it through its states.
class Lumenblast final : public Scenes::Character::Common::EffectController {
 public:
  enum class State { Start = 0, Charging = 1, Main = 2, End = 3 };

  static constexpr float BeamWidth = 0.7f;
  static constexpr float BeamFadingSpeed = 2.3333333f;
  // By state; the root stays where it was in End.
  static constexpr std::array<float, 3> RootOffsetSizes = {0.5f, 0.5f, 3.0f};

  TemplateRef rootStartEffect;
  TemplateRef rootChargingEffect;
  TemplateRef rootMainEffect;
  TemplateRef rootEndEffect;
  TemplateRef bodyMainEffect;
  TemplateRef headMainEffect;
  TemplateRef headEndEffect;
  float beamSpeed = 20;
  float beamTextureSpeed = 20;
  float beamTextureScaleY = 4;

  void SendCommand(const std::string& command) override;

  State GetState() const { return state_; }
  float BeamWidthNow() const { return beamWidth_; }
  float BeamLength() const { return beamLength_; }
  Zuq::Engine::SceneObject* Body() const { return body_.Get(); }
  Zuq::Engine::SceneObject* Head() const { return head_.Get(); }
  Zuq::Engine::SceneObject* Root() const { return root_.Get(); }
  const std::shared_ptr<Zuq::Engine::Material>& BodyMaterial() const { return bodyMaterial_; }

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void ReplaceRoot(const TemplateRef& templateRoot);

  State state_ = State::Start;
  TemplateRef root_;
  TemplateRef body_;
  TemplateRef head_;
  Zuq::Engine::Transform* leftHand_ = nullptr;
  Zuq::Engine::Transform* rightHand_ = nullptr;
  std::shared_ptr<Zuq::Engine::Material> bodyMaterial_;
  Zuq::Engine::Ref<Zuq::Engine::Camera> camera_;
  Zuq::Engine::Vec3 beamRootPosition_{};
  float beamWidth_ = BeamWidth;
  float beamLength_ = 0;
  float beamTextureLength_ = 0;
};

}  // namespace Effect
