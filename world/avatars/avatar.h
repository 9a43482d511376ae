#pragma once

// The visible model of a character. An Avatar sits at the root of a skeleton template, under the
// character's customiser; it drives its animator from the body's state, velocity, emotes and
// profile-card poses, sizes the body's controller to itself on its first frame, and gives its
// template load back to the catalogue when destroyed.
//
// CustomAvatar is assembled from node parts (CustomAvatarNode), one per body node, under its skin
// root; node parts bind their skinned meshes to its bones by name when they wake
// (AvatarSkinInitializer) and hang rigid attachments on bones by constraints
// (AvatarAttachmentInitializer). ReadyBuiltAvatar is a whole model in one template.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/assets/asset_catalog.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/lod_group.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/transform.h"
#include "world/characters/avatar_equipments.h"
#include "world/characters/in_game_character.h"

namespace Scenes::Character::Common {

// Gives a catalogue template load back once, when its holder is destroyed.
class HeldTemplate {
 public:
  HeldTemplate() = default;
  HeldTemplate(const HeldTemplate&) = delete;
  HeldTemplate& operator=(const HeldTemplate&) = delete;
  ~HeldTemplate() { Release(); }

  void Hold(Zuq::Engine::World& world, Zuq::Engine::PrefabLoad load);
  void Release();
  const Zuq::Engine::PrefabLoad& Load() const { return load_; }

 private:
  Zuq::Engine::World* world_ = nullptr;
  Zuq::Engine::PrefabLoad load_;
};

class Avatar : public Zuq::Engine::Component {
 public:
  using ShadowCastingMode = Zuq::Engine::ShadowCastingMode;

  struct Parameters {
    static constexpr int HorizontalSpeed = Zuq::Engine::Animator::StringToHash("HorizontalSpeed");
    static constexpr int VerticalVelocity = Zuq::Engine::Animator::StringToHash("VerticalVelocity");
    static constexpr int Jump = Zuq::Engine::Animator::StringToHash("Jump");
    static constexpr int Land = Zuq::Engine::Animator::StringToHash("Land");
    static constexpr int Levitate = Zuq::Engine::Animator::StringToHash("Levitate");
    static constexpr int Emote = Zuq::Engine::Animator::StringToHash("Emote");
    static constexpr int OneShot = Zuq::Engine::Animator::StringToHash("OneShot");
    static constexpr int LoopOneShot = Zuq::Engine::Animator::StringToHash("LoopOneShot");
    static constexpr int IsLevitating = Zuq::Engine::Animator::StringToHash("IsLevitating");
    static constexpr int IsEmoteEnabled = Zuq::Engine::Animator::StringToHash("IsEmoteEnabled");
    static constexpr int IsProfileCardPoseEnabled =
        Zuq::Engine::Animator::StringToHash("IsProfileCardPoseEnabled");
    static constexpr int EmoteIndex = Zuq::Engine::Animator::StringToHash("EmoteIndex");
    static constexpr int ProfileCardPoseIndex =
        Zuq::Engine::Animator::StringToHash("ProfileCardPoseIndex");
  };

  // Scene values.
  Zuq::Engine::Transform* rootBone = nullptr;
  Zuq::Engine::Transform* skinRoot = nullptr;
  float width = 10;
  float height = 18;

  virtual std::vector<Zuq::Engine::Renderer*> Renderers() const = 0;

  Zuq::Engine::Transform* RootBone() const { return rootBone; }
  Zuq::Engine::Transform* SkinRoot() const { return skinRoot; }
  float Width() const { return width * transform().localScale.x; }
  float Height() const { return height * transform().localScale.y; }

  std::uint8_t Physique() const { return physique_; }
  // The local scale becomes (x, 0.1, x), x = max(physique / 1280, 0.0001): 128 is the uniform
  // 0.1, and the physique only widens or narrows the body.
  void Physique(std::uint8_t physique);
  // Shows or hides the skin root's object.
  void SetVisible(bool isVisible);
  ShadowCastingMode GetShadowCastingMode() const { return shadowCastingMode_; }
  void SetShadowCastingMode(ShadowCastingMode mode);

  // The template load this avatar was made from; released when it is destroyed.
  void HoldTemplate(Zuq::Engine::PrefabLoad load) { template_.Hold(world(), std::move(load)); }
  const Zuq::Engine::PrefabLoad& Template() const { return template_.Load(); }

  Zuq::Engine::Animator* GetAnimator() const { return animator_.Get(); }
  InGameCharacter* Body() const { return body_.Get(); }

 protected:
  void OnWake() override;
  void OnEnabled() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void OnStateChanged(InGameCharacter::GroundingState state);
  void OnEmotion(Emotion emotion);
  void OnProfileCardPose(ProfileCardPose pose);

  Zuq::Engine::Ref<Zuq::Engine::Animator> animator_;
  Zuq::Engine::Ref<InGameCharacter> body_;
  ShadowCastingMode shadowCastingMode_ = ShadowCastingMode::On;
  std::uint8_t physique_ = AvatarEquipments::PhysiqueDefault;
  HeldTemplate template_;
  std::uint64_t stateToken_ = 0;
  std::uint64_t emotionToken_ = 0;
  std::uint64_t poseToken_ = 0;
};

// One body node's part: its skinned meshes per level of detail.
class CustomAvatarNode : public Zuq::Engine::Component {
 public:
  struct LodLevelSettings {
    std::vector<Zuq::Engine::Ref<Zuq::Engine::SkinnedMeshRenderer>> renderers;
  };

  std::vector<LodLevelSettings> lodLevelSettings;

  void HoldTemplate(Zuq::Engine::PrefabLoad load) { template_.Hold(world(), std::move(load)); }
  const Zuq::Engine::PrefabLoad& Template() const { return template_.Load(); }

 protected:
  void OnDestroyed() override { template_.Release(); }

 private:
  HeldTemplate template_;
};

class CustomAvatar final : public Avatar {
 public:
  using Node = AvatarEquipments::Node;
  static constexpr int kNodeCount = static_cast<int>(Node::Count);

  static constexpr int MainTex = Zuq::Engine::Shader::PropertyToID("_MainTex");
  static constexpr int FirstShadeMap = Zuq::Engine::Shader::PropertyToID("_1st_ShadeMap");
  static constexpr int SecondShadeMap = Zuq::Engine::Shader::PropertyToID("_2nd_ShadeMap");

  // Scene value: one transition height per level of detail.
  std::vector<float> screenRelativeTransitionHeight{1, 0};
  float LodBias = 1;

  std::vector<Zuq::Engine::Renderer*> Renderers() const override;

  // Replaces the node in a slot: the old one is destroyed (its template released); a template
  // root given is instantiated under the skin root and keeps `load` (released with the node);
  // none leaves the slot empty. std::out_of_range for a slot outside 0 to 11.
  void InstantiateNode(Node node, const Zuq::Engine::SceneObject* nodeTemplate,
                       Zuq::Engine::PrefabLoad load = {});
  CustomAvatarNode* NodeAt(Node node) const;
  // For each skinned mesh under the node, each material named `materialName` + " (Instance)"
  // shows the texture as "_MainTex", "_1st_ShadeMap" and "_2nd_ShadeMap".
  void SetTexture(Node node, const std::string& materialName,
                  const std::shared_ptr<Zuq::Engine::Texture>& texture);
  // When the nodes changed: the levels of detail from the filled slots, and the renderer list.
  void EnsureLodGroupUpdated();

  // The bone of that name; std::out_of_range for a name the skeleton lacks.
  Zuq::Engine::Transform& ResolveBoneName(const std::string& name) const;
  std::vector<Zuq::Engine::Transform*> ResolveBoneNames(
      const std::vector<std::string>& names) const;

  Zuq::Engine::LodGroup* GetLodGroup() const { return lodGroup_.Get(); }

 protected:
  void OnWake() override;

 private:
  std::array<Zuq::Engine::Ref<CustomAvatarNode>, kNodeCount> nodes_{};
  std::map<std::string, Zuq::Engine::Transform*, std::less<>> bones_;
  Zuq::Engine::Ref<Zuq::Engine::LodGroup> lodGroup_;
  std::vector<Zuq::Engine::Ref<Zuq::Engine::Renderer>> renderers_;
  bool areNodesUpdated_ = false;
};

class ReadyBuiltAvatar final : public Avatar {
 public:
  std::vector<Zuq::Engine::Renderer*> Renderers() const override;

 protected:
  void OnWake() override;

 private:
  std::vector<Zuq::Engine::Ref<Zuq::Engine::Renderer>> renderers_;
};

// On a node part's skinned mesh: binds it to the avatar's bones by name when it wakes, then
// removes itself.
class AvatarSkinInitializer final : public Zuq::Engine::Component {
 public:
  std::string rootBoneName;
  std::vector<std::string> boneNames;

 protected:
  void OnWake() override;
};

// On a rigid attachment: follows the named bone through its parent and scale constraints.
class AvatarAttachmentInitializer final : public Zuq::Engine::Component {
 public:
  std::string boneName;

 protected:
  void OnWake() override;
};

}  // namespace Scenes::Character::Common
