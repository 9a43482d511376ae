/*
 * Feeds a body's state, emotes, poses and speed into an animator, and builds avatars out of
 * template parts whose loads go back to the catalogue. Discrete changes arrive through listeners
 * added on waking, while velocity is read each frame. A CustomAvatar maps its bones by name when
 * it wakes, and parts instantiated later look their bones up in that map. After InstantiateNode,
 * EnsureLodGroupUpdated must run before the detail levels and Renderers() reflect the new parts,
 * and SetShadowCastingMode reaches only what Renderers() lists.
 */
#include "world/avatars/avatar.h"

#include <algorithm>
#include <stdexcept>

#include "engine/animation/constraints.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Scenes::Character::Common {

using Zuq::Engine::Renderer;
using Zuq::Engine::SkinnedMeshRenderer;
using Zuq::Engine::Transform;

void HeldTemplate::Hold(Zuq::Engine::World& world, Zuq::Engine::PrefabLoad load) {
  // Gives back a load held from before, which would otherwise be overwritten and never released.
  Release();
  world_ = &world;
  load_ = std::move(load);
}

// Clearing both fields makes a second call do nothing. That matters because OnDestroyed releases
// explicitly and the destructor then calls this again.
void HeldTemplate::Release() {
  if (world_ && load_.Valid()) Zuq::Engine::AssetCatalog::Of(*world_).Release(load_);
  load_ = {};
  world_ = nullptr;
}

// ---- Avatar

void Avatar::Physique(std::uint8_t physique) {
  physique_ = physique;
  // The floor keeps physique 0 from collapsing the model to zero width. At the other end, 255
  // gives 255 / 1280, about 0.199, nearly twice the uniform width.
  float x = std::max(static_cast<float>(physique) / 1280.0f, 0.0001f);
  transform().localScale = {x, 0.1f, x};
}

void Avatar::SetVisible(bool isVisible) {
  if (skinRoot) skinRoot->sceneObject().SetActive(isVisible);
}

void Avatar::SetShadowCastingMode(ShadowCastingMode mode) {
  shadowCastingMode_ = mode;
  // Reaches the renderers listed at the moment of the call. For a CustomAvatar that is the list
  // from the last EnsureLodGroupUpdated.
  for (Renderer* r : Renderers()) {
    if (r) r->shadowCastingMode = mode;
  }
}

void Avatar::OnWake() {
  animator_ = sceneObject().GetComponentInChildren<Zuq::Engine::Animator>(true);
  body_ = sceneObject().GetComponentInParent<InGameCharacter>(true);
  if (InGameCharacter* body = body_.Get()) {
    // The listeners capture a Ref and not the bare pointer, so a call that arrives once the avatar
    // is gone finds null and does nothing.
    Zuq::Engine::Ref<Avatar> self(this);
    stateToken_ = body->AddOnStateChangedListener([self](InGameCharacter::GroundingState s) {
      if (Avatar* a = self.Get()) a->OnStateChanged(s);
    });
    emotionToken_ = body->AddOnEmotionInvokedListener([self](Emotion e) {
      if (Avatar* a = self.Get()) a->OnEmotion(e);
    });
    poseToken_ = body->AddOnProfileCardPoseInvokedListener([self](ProfileCardPose p) {
      if (Avatar* a = self.Get()) a->OnProfileCardPose(p);
    });
  }
}

void Avatar::OnEnabled() {
  // Applies the present state at once and does not wait for the next change, so an avatar enabled
  // on a body already in the air gets the Levitate trigger straight away.
  if (InGameCharacter* body = body_.Get()) OnStateChanged(body->State());
}

void Avatar::OnFirstFrame() {
  if (InGameCharacter* body = body_.Get()) {
    // Waiting for the first frame lets a Physique call made after waking count. With the default
    // 10 by 18 and a scale of 0.1 the body becomes 1 wide and 1.8 high.
    Zuq::Engine::Vec3 scale = transform().localScale;
    body->SetSize(scale.x * width, scale.y * height);
  }
}

void Avatar::OnFrame() {
  InGameCharacter* body = body_.Get();
  Zuq::Engine::Animator* animator = animator_.Get();
  if (!body || !animator) return;
  Zuq::Engine::Vec3 v = body->Velocity();
  // Horizontal speed is a length and has no sign: x = 3 and z = 4 give 5. Vertical velocity keeps
  // its sign, so rising and falling stay distinct.
  animator->SetFloat(Parameters::HorizontalSpeed, std::sqrt(v.x * v.x + v.z * v.z));
  animator->SetFloat(Parameters::VerticalVelocity, v.y);
}

void Avatar::OnDestroyed() {
  // The body can outlive this avatar, for instance when the model is swapped, so its listeners are
  // taken off by token while it is still there.
  if (InGameCharacter* body = body_.Get()) {
    body->RemoveOnStateChangedListener(stateToken_);
    body->RemoveOnEmotionInvokedListener(emotionToken_);
    body->RemoveOnProfileCardPoseInvokedListener(poseToken_);
  }
  template_.Release();
}

// Each state sets its own trigger and resets the other two, so a trigger the animator has not
// consumed yet cannot start a transition for a state already left. Without an animator the shadow
// mode still changes.
void Avatar::OnStateChanged(InGameCharacter::GroundingState state) {
  Zuq::Engine::Animator* a = animator_.Get();
  switch (state) {
    case InGameCharacter::GroundingState::Levitating:
      if (a) {
        a->SetBool(Parameters::IsLevitating, true);
        // Drops the index left by an earlier OnEmotion.
        a->SetInteger(Parameters::EmoteIndex, -1);
        a->SetBool(Parameters::IsEmoteEnabled, true);
        a->SetTrigger(Parameters::Levitate);
        a->ResetTrigger(Parameters::Land);
        a->ResetTrigger(Parameters::Jump);
      }
      SetShadowCastingMode(ShadowCastingMode::Off);
      break;
    case InGameCharacter::GroundingState::Jumping:
      if (a) {
        // Jumping blocks emotes but leaves IsLevitating and the shadow mode as they were; both
        // wait for the next landing or levitation.
        a->SetBool(Parameters::IsEmoteEnabled, false);
        a->SetTrigger(Parameters::Jump);
        a->ResetTrigger(Parameters::Land);
        a->ResetTrigger(Parameters::Levitate);
      }
      break;
    case InGameCharacter::GroundingState::OnGround:
      if (a) {
        a->SetBool(Parameters::IsLevitating, false);
        a->SetInteger(Parameters::EmoteIndex, -1);
        a->SetBool(Parameters::IsEmoteEnabled, true);
        a->SetTrigger(Parameters::Land);
        a->ResetTrigger(Parameters::Jump);
        a->ResetTrigger(Parameters::Levitate);
      }
      SetShadowCastingMode(ShadowCastingMode::On);
      break;
  }
}

void Avatar::OnEmotion(Emotion emotion) {
  Zuq::Engine::Animator* a = animator_.Get();
  if (!a) return;
  a->SetInteger(Parameters::EmoteIndex, static_cast<int>(emotion));
  a->SetTrigger(Parameters::Emote);
  // One of the two triggers is set and the other reset, so a looping emotion that follows a
  // one-shot does not find the earlier trigger still pending.
  if (IsLoopingEmotion(emotion)) {
    a->ResetTrigger(Parameters::OneShot);
    a->SetTrigger(Parameters::LoopOneShot);
  } else {
    a->SetTrigger(Parameters::OneShot);
    a->ResetTrigger(Parameters::LoopOneShot);
  }
}

void Avatar::OnProfileCardPose(ProfileCardPose pose) {
  Zuq::Engine::Animator* a = animator_.Get();
  if (!a) return;
  a->SetBool(Parameters::IsProfileCardPoseEnabled, true);
  a->SetInteger(Parameters::ProfileCardPoseIndex, static_cast<int>(pose));
}

// ---- CustomAvatar

void CustomAvatar::OnWake() {
  // Without a root bone the map stays empty and each later lookup by name throws.
  if (rootBone) {
    // Pre-order over the skeleton: a later duplicate name wins.
    std::vector<Transform*> pending{rootBone};
    while (!pending.empty()) {
      Transform* t = pending.back();
      pending.pop_back();
      bones_.insert_or_assign(t->sceneObject().Name(), t);
      auto children = t->Children();
      // The stack pops from the back, so children go on in reverse to come off in their own order.
      // For children A and B it receives B, A and visits A with its whole subtree first. Changing
      // this would change which bone a duplicate name resolves to.
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
  }
  lodGroup_ = sceneObject().GetComponentInChildren<Zuq::Engine::LodGroup>(true);
  if (!lodGroup_) lodGroup_ = &sceneObject().AddComponent<Zuq::Engine::LodGroup>();
  Avatar::OnWake();
}

std::vector<Renderer*> CustomAvatar::Renderers() const {
  std::vector<Renderer*> out;
  for (const auto& r : renderers_) {
    // Refs to renderers destroyed since the list was built are skipped, so callers get live
    // pointers. The list is empty until EnsureLodGroupUpdated has run once.
    if (Renderer* live = r.Get()) out.push_back(live);
  }
  return out;
}

CustomAvatarNode* CustomAvatar::NodeAt(Node node) const {
  int i = static_cast<int>(node);
  // Catches values cast into the enum from outside its range. An empty slot is not an error and
  // yields null.
  if (i < 0 || i >= kNodeCount) throw std::out_of_range("equipmentNode");
  return nodes_[static_cast<std::size_t>(i)].Get();
}

void CustomAvatar::InstantiateNode(Node node, const Zuq::Engine::SceneObject* nodeTemplate,
                                   Zuq::Engine::PrefabLoad load) {
  int i = static_cast<int>(node);
  if (i < 0 || i >= kNodeCount) throw std::out_of_range("equipmentNode");
  auto& slot = nodes_[static_cast<std::size_t>(i)];
  // Destroyed immediately, so that the scan in EnsureLodGroupUpdated cannot pick up the old part's
  // renderers under the skin root.
  if (CustomAvatarNode* old = slot.Get()) world().DestroyImmediate(old->sceneObject());
  slot = nullptr;
  auto& catalog = Zuq::Engine::AssetCatalog::Of(world());
  if (nodeTemplate) {
    // The copy is created directly under skinRoot because the initializers on the part search
    // their parents for the CustomAvatar as they wake.
    Zuq::Engine::SceneObject& copy = catalog.Instantiate(*nodeTemplate, skinRoot);
    if (auto* part = copy.GetComponent<CustomAvatarNode>()) {
      // The load goes either to the part, which releases it when destroyed, or back to the
      // catalogue in the branches below. A template without a CustomAvatarNode on its root counts
      // as unusable and leaves the slot empty.
      part->HoldTemplate(std::move(load));
      slot = part;
    } else {
      world().DestroyImmediate(copy);
      catalog.Release(load);
    }
  } else {
    catalog.Release(load);
  }
  // Set for an emptied slot too, since removing a part also changes the detail levels and the
  // renderer list.
  areNodesUpdated_ = true;
}

void CustomAvatar::SetTexture(Node node, const std::string& materialName,
                              const std::shared_ptr<Zuq::Engine::Texture>& texture) {
  CustomAvatarNode* part = NodeAt(node);
  if (!part) return;
  // The whole name has to match: "Body" finds "Body (Instance)" but not "Body2 (Instance)". When
  // nothing matches, the call changes nothing.
  const std::string wanted = materialName + " (Instance)";
  for (auto* renderer : part->sceneObject().GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
    for (const auto& m : renderer->Materials()) {
      if (!m || m->Name() != wanted) continue;
      m->SetTexture(MainTex, texture);
      m->SetTexture(FirstShadeMap, texture);
      m->SetTexture(SecondShadeMap, texture);
    }
  }
}

void CustomAvatar::EnsureLodGroupUpdated() {
  if (!areNodesUpdated_) return;
  std::vector<Zuq::Engine::Lod> lods;
  for (std::size_t level = 0; level < screenRelativeTransitionHeight.size(); ++level) {
    Zuq::Engine::Lod lod;
    // A bias of 0.5 turns the default heights 1 and 0 into 0.5 and 0.
    lod.screenRelativeTransitionHeight = LodBias * screenRelativeTransitionHeight[level];
    for (const auto& slot : nodes_) {
      CustomAvatarNode* part = slot.Get();
      // The empty check must come before the index below, where size() - 1 on an unsigned zero
      // would wrap to a huge number.
      if (!part || part->lodLevelSettings.empty()) continue;
      const auto& settings =
          part->lodLevelSettings[std::min(level, part->lodLevelSettings.size() - 1)];
      for (const auto& r : settings.renderers) {
        if (r) lod.renderers.emplace_back(r.Get());
      }
    }
    lods.push_back(std::move(lod));
  }
  if (auto* group = lodGroup_.Get()) group->SetLods(std::move(lods));
  renderers_.clear();
  if (skinRoot) {
    // Scans the skin root and does not reuse the lists above, so renderers that no detail level
    // names, such as those of attachments, are included.
    for (Renderer* r : skinRoot->sceneObject().GetComponentsInChildren<Renderer>(true)) {
      renderers_.emplace_back(r);
    }
  }
  areNodesUpdated_ = false;
}

Transform& CustomAvatar::ResolveBoneName(const std::string& name) const {
  auto it = bones_.find(name);
  if (it == bones_.end()) {
    throw std::out_of_range("avatar \"" + Name() + "\" has no bone \"" + name + "\"");
  }
  return *it->second;
}

std::vector<Transform*> CustomAvatar::ResolveBoneNames(
    const std::vector<std::string>& names) const {
  std::vector<Transform*> out;
  out.reserve(names.size());
  // Keeps the order of the names, because a skinned mesh refers to its bones by position. One
  // unknown name throws and no partial list is returned.
  for (const auto& n : names) out.push_back(&ResolveBoneName(n));
  return out;
}

// ---- ReadyBuiltAvatar

void ReadyBuiltAvatar::OnWake() {
  // The list is taken once, on waking; renderers added to the model later are not in it.
  for (Renderer* r : sceneObject().GetComponentsInChildren<Renderer>(true)) {
    renderers_.emplace_back(r);
  }
  Avatar::OnWake();
}

std::vector<Renderer*> ReadyBuiltAvatar::Renderers() const {
  std::vector<Renderer*> out;
  for (const auto& r : renderers_) {
    if (Renderer* live = r.Get()) out.push_back(live);
  }
  return out;
}

// ---- initializers

void AvatarSkinInitializer::OnWake() {
  auto* avatar = sceneObject().GetComponentInParent<CustomAvatar>(true);
  auto* skin = GetComponent<SkinnedMeshRenderer>();
  if (avatar && skin) {
    try {
      // All names are resolved before SetBones is called, so a missing bone is logged and leaves
      // the mesh's bones as they were.
      skin->SetBones(avatar->ResolveBoneNames(boneNames));
      skin->SetRootBone(&avatar->ResolveBoneName(rootBoneName));
    } catch (const std::out_of_range& e) {
      world().Log().Error(std::string("AvatarSkinInitializer(") + Name() + "): " + e.what());
    }
  }
  // Runs on failure as well, and must stay the last statement because the component no longer
  // exists afterwards.
  world().DestroyImmediate(*this);
}

void AvatarAttachmentInitializer::OnWake() {
  auto* avatar = sceneObject().GetComponentInParent<CustomAvatar>(true);
  if (!avatar) return;
  Transform* bone = nullptr;
  try {
    bone = &avatar->ResolveBoneName(boneName);
  } catch (const std::out_of_range& e) {
    world().Log().Error(std::string("AvatarAttachmentInitializer(") + Name() + "): " + e.what());
    // An unknown bone leaves the attachment without constraints from here; the error names both
    // the object and the bone.
    return;
  }
  // Constraints already on the object are reused, so the template may bring its own.
  auto* parent = GetComponent<Zuq::Engine::ParentConstraint>();
  if (!parent) parent = &sceneObject().AddComponent<Zuq::Engine::ParentConstraint>();
  auto* scale = GetComponent<Zuq::Engine::ScaleConstraint>();
  if (!scale) scale = &sceneObject().AddComponent<Zuq::Engine::ScaleConstraint>();
  // The bone is added with full weight before activation, so a constraint created here does not
  // start without a source.
  parent->AddSource(*bone, 1);
  parent->SetConstraintActive(true);
  scale->AddSource(*bone, 1);
  scale->SetConstraintActive(true);
}

}  // namespace Scenes::Character::Common
