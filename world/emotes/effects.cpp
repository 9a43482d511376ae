/*
 * Spawns copies of effect templates on the avatar's bones or on the effect itself, and moves or
 * swaps them by frame updates and text commands. The first-frame handlers look up bones and store
 * the copies in Ref fields, which later calls test before use. Copies hung on hand bones sit
 * outside the effect's own object, so those kinds remove them before the base Cancel destroys that
 * object. Lumenblast also runs a small state machine: commands change the state, and the frame
 * update reads it to place, stretch and fade the beam.
 */
#include "world/emotes/effects.h"

#include <algorithm>

#include "engine/assets/asset_catalog.h"
#include "engine/render/renderer.h"
#include "engine/world.h"
#include "foundation/core/scene_extensions.h"
#include "world/avatars/avatar.h"

namespace Scenes::Character::Common {

using Zuq::Engine::SceneObject;
using Zuq::Engine::Transform;

void EffectController::SendCommand(const std::string&) {}

void EffectController::Cancel() {
  world().Destroy(sceneObject());
}

SceneObject* EffectController::Spawn(const Zuq::Engine::Ref<SceneObject>& templateRoot,
                                     Transform& parent) {
  const SceneObject* root = templateRoot.Get();
  if (!root) return nullptr;
  return &Zuq::Engine::AssetCatalog::Of(world()).Instantiate(*root, &parent);
}

Transform* EffectController::FindBone(std::string_view name) const {
  Transform* parent = transform().Parent();
  // The search starts at the effect's parent, so an effect without a parent finds no bone.
  auto* avatar = parent ? parent->sceneObject().GetComponentInParent<Avatar>(true) : nullptr;
  if (!avatar || !avatar->RootBone()) return nullptr;
  return Util::TransformExtensions::FindInChildren(*avatar->RootBone(), name);
}

void EffectController::DestroyIfAlive(Zuq::Engine::Ref<SceneObject>& object) {
  if (SceneObject* o = object.Get()) world().Destroy(*o);
  // Clearing the reference makes a second call harmless and lets the caller store a new copy at
  // once.
  object = nullptr;
}

}  // namespace Scenes::Character::Common

namespace Effect {

using Zuq::Engine::Quat;
using Zuq::Engine::Vec3;

void Stickballoon::OnFirstFrame() {
  if (auto* hand = FindBone("g_L_Hand")) left_ = Spawn(templateL, *hand);
  if (auto* hand = FindBone("g_R_Hand")) right_ = Spawn(templateR, *hand);
}

void Stickballoon::Cancel() {
  DestroyIfAlive(left_);
  DestroyIfAlive(right_);
  EffectController::Cancel();
}

void Penlight::OnFirstFrame() {
  if (auto* hand = FindBone("g_R_Hand")) instance_ = Spawn(templateRoot, *hand);
}

void Penlight::Cancel() {
  DestroyIfAlive(instance_);
  EffectController::Cancel();
}

void MaximumCharge::OnFirstFrame() {
  current_ = Spawn(loopEffect, transform());
}

void MaximumCharge::SendCommand(const std::string& command) {
  if (command != "end") return;
  DestroyIfAlive(current_);
  current_ = Spawn(endEffect, transform());
}

void DashWind::OnFirstFrame() {
  pelvis_ = FindBone("b_C_Pelvis");
}

void DashWind::OnLateFrame() {
  // Only the position is copied; the effect keeps its own rotation instead of turning with the
  // pelvis.
  if (pelvis_) transform().SetPosition(pelvis_->Position());
}

void Lumenblast::OnFirstFrame() {
  // Commands belong after this point, since the state and the beam's sizes are reset here.
  state_ = State::Start;
  leftHand_ = FindBone("h_L_Middle1");
  rightHand_ = FindBone("h_R_Middle1");
  root_ = Spawn(rootStartEffect, transform());
  camera_ = world().FindFirstObjectOfType<Zuq::Engine::Camera>();
  beamWidth_ = BeamWidth;
  beamLength_ = 0;
  beamTextureLength_ = 0;
}

void Lumenblast::ReplaceRoot(const TemplateRef& templateRoot) {
  // The old copy goes first: overwriting root_ alone would leave it in the world with nothing
  // pointing to it.
  DestroyIfAlive(root_);
  root_ = Spawn(templateRoot, transform());
}

void Lumenblast::SendCommand(const std::string& command) {
  if (command == "charge") {
    ReplaceRoot(rootChargingEffect);
    state_ = State::Charging;
  } else if (command == "fire") {
    ReplaceRoot(rootMainEffect);
    body_ = Spawn(bodyMainEffect, transform());
    head_ = Spawn(headMainEffect, transform());
    if (auto* body = body_.Get()) {
      body->transform().SetRotation(Quat::LookRotation(transform().Forward(), transform().Up()));
      if (auto* renderer = body->GetComponentInChildren<Zuq::Engine::Renderer>(true)) {
        const auto& own = renderer->Materials();
        if (!own.empty()) bodyMaterial_ = own.front();
      }
    }
    state_ = State::Main;
  } else if (command == "end") {
    // body_ is kept, so that OnFrame can go on narrowing it while the end copies play.
    DestroyIfAlive(root_);
    DestroyIfAlive(head_);
    root_ = Spawn(rootEndEffect, transform());
    head_ = Spawn(headEndEffect, transform());
    state_ = State::End;
  }
}

void Lumenblast::OnFrame() {
  const float dt = world().Time().DeltaSeconds();
  // Leaving End out freezes the beam's origin and also keeps the index below in range, as
  // RootOffsetSizes has no entry for End (3).
  if (state_ != State::End && leftHand_ && rightHand_) {
    Vec3 middle = (leftHand_->Position() + rightHand_->Position()) * 0.5f;
    Vec3 facing = ((leftHand_->Forward() + rightHand_->Forward()) * 0.5f).Normalized();
    Vec3 offset = facing * RootOffsetSizes[static_cast<std::size_t>(state_)];
    // The offset follows the effect's world scale: in Main, 3.0 at scale 2 puts the root 6 units
    // ahead of the hands.
    Vec3 scale = transform().LossyScale();
    beamRootPosition_ = middle + Vec3{offset.x * scale.x, offset.y * scale.y, offset.z * scale.z};
  }
  if (auto* root = root_.Get()) root->transform().SetPosition(beamRootPosition_);
  if (state_ != State::Main && state_ != State::End) return;
  // From 0.7 at 2.3333333 per second the width reaches zero in about 0.3 s; the clamp stops it
  // from turning negative.
  if (state_ == State::End) beamWidth_ = std::max(beamWidth_ - BeamFadingSpeed * dt, 0.0f);
  beamLength_ += beamSpeed * dt;
  beamTextureLength_ += beamTextureSpeed * dt;
  Vec3 forward = transform().Forward();
  Vec3 headPosition = beamRootPosition_ + forward * beamLength_;
  if (auto* head = head_.Get()) head->transform().SetPosition(headPosition);
  if (auto* body = body_.Get()) {
    Vec3 up = camera_ ? camera_->transform().Forward() * -1.0f : transform().Up();
    // The body sits halfway between root and head because its z scale is the whole length.
    body->transform().SetPosition((beamRootPosition_ + headPosition) * 0.5f);
    body->transform().SetRotation(Quat::LookRotation(forward, up));
    body->transform().localScale = {beamWidth_, beamWidth_, beamLength_};
  }
  if (bodyMaterial_) {
    // One repeat covers beamTextureScaleY units, so a longer beam shows more repeats, not
    // stretched ones. With length 4, texture travel 6 and scale 4, the tiling is 1 and the offset
    // (6 - 4) / 4 = 0.5; equal speeds give offset 0.
    bodyMaterial_->mainTextureScale = {1, beamLength_ / beamTextureScaleY};
    bodyMaterial_->mainTextureOffset = {0, (beamTextureLength_ - beamLength_) / beamTextureScaleY};
  }
}

}  // namespace Effect
