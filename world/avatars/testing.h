/*
 * Fills a world's asset catalogue with small templates and textures, so avatar builds in tests run
 * through the ordinary loading path. Constructing AvatarCatalog registers the whole set; the
 * object trees are described by callbacks in AddSkeleton and AddNode. The two fit together by
 * name: parts ask for bones that the skeleton's tree contains. NodeKey serves both for registering
 * parts and for stating in tests which ones should be loaded.
 */
#pragma once

// The avatar tests' catalogue: the RXM and RXF skeletons (an Animator, a bone tree under
// "Skeleton", a skin root "Skin") and node parts for the first indexes and colours of every node
// (a skinned mesh bound by name through AvatarSkinInitializer, the Bust with a "MARK_tp"
// material), the logos 0 to 3; each load takes two frames. The avatar animator has the
// parameters avatars write and an Idle -> Emote -> Idle cycle blended over 0.25 s.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/assets/asset_catalog.h"
#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "world/avatars/avatar.h"

namespace Scenes::Character::Testing {

// Returns a new controller on each call, so skeleton templates do not share one.
inline std::shared_ptr<const Zuq::Engine::AnimatorController> AvatarAnimations() {
  using Zuq::Engine::AnimatorConditionMode;
  using Zuq::Engine::AnimatorParameterType;
  auto c = std::make_shared<Zuq::Engine::AnimatorController>();
  c->parameters = {{"HorizontalSpeed", AnimatorParameterType::Float},
                   {"VerticalVelocity", AnimatorParameterType::Float},
                   {"Jump", AnimatorParameterType::Trigger},
                   {"Land", AnimatorParameterType::Trigger},
                   {"Levitate", AnimatorParameterType::Trigger},
                   {"Emote", AnimatorParameterType::Trigger},
                   {"OneShot", AnimatorParameterType::Trigger},
                   {"LoopOneShot", AnimatorParameterType::Trigger},
                   {"IsLevitating", AnimatorParameterType::Bool},
                   {"IsEmoteEnabled", AnimatorParameterType::Bool},
                   {"IsProfileCardPoseEnabled", AnimatorParameterType::Bool},
                   {"EmoteIndex", AnimatorParameterType::Int, 0, -1},
                   {"ProfileCardPoseIndex", AnimatorParameterType::Int}};
  Zuq::Engine::AnimatorLayerData base{
      "Base Layer", {{"Idle", 1, true}, {"Emote", 1, false}, {"EmoteLoop", 1, true}}, 0};
  // Each emote needs two triggers together: "Emote" plus "OneShot" for the single run, or "Emote"
  // plus "LoopOneShot" for the looping one. The last entry has no condition and brings Emote back
  // to Idle by time; no entry names EmoteLoop as its source.
  base.transitions = {
      {"",
       "Emote",
       {{AnimatorConditionMode::If, "Emote"}, {AnimatorConditionMode::If, "OneShot"}},
       0.25f},
      {"",
       "EmoteLoop",
       {{AnimatorConditionMode::If, "Emote"}, {AnimatorConditionMode::If, "LoopOneShot"}},
       0.25f},
      {"Emote", "Idle", {}, 0.25f, 1.0f},
  };
  c->layers = {base};
  return c;
}

struct AvatarCatalog {
  // Has to keep the order of AvatarEquipments::Node, because tests address nodes by position, as
  // in 6 for Bust.
  static constexpr std::array<const char*, 12> kNodes = {
      "FaceBase", "FaceForehead", "FaceEye", "FaceNose", "FaceEar",    "Hair",
      "Bust",     "Wrist",        "Pants",   "Boots",    "Accessory1", "Accessory2"};
  // The order is also the hierarchy: AddSkeleton hangs each bone under the one before it. "Hips"
  // and "Spine" must stay, since the parts bind to them.
  static constexpr std::array<const char*, 6> kBones = {"Hips",        "Spine",       "b_C_Pelvis",
                                                        "h_L_Middle1", "h_R_Middle1", "g_R_Hand"};

  Zuq::Engine::World& world;
  Zuq::Engine::AssetCatalog& catalog;

  explicit AvatarCatalog(Zuq::Engine::World& w)
      : world(w), catalog(Zuq::Engine::AssetCatalog::Of(w)) {
    for (const char* race : {"RXM", "RXF"}) {
      AddSkeleton(std::string("Resources/Avatar/Bones/") + race + ".prefab");
      // Each node gets 2 * 2 * 2 = 8 parts, so a race has 96 and the catalogue 192. Selections and
      // colours above 1 are not registered, which lets a test ask for a missing part with a number
      // such as 7.
      for (std::size_t n = 0; n < kNodes.size(); ++n) {
        for (int i = 0; i < 2; ++i) {
          for (int b = 0; b < 2; ++b) {
            for (int a = 0; a < 2; ++a) AddNode(NodeKey(race, n, i, b, a), kNodes[n]);
          }
        }
      }
    }
    for (int logo = 0; logo < 4; ++logo) {
      catalog.AddTexture("Resources/Avatar/Texture/Logos/" + std::to_string(logo) + ".png",
                         {64, 64}, {2, ""});
    }
  }

  // Composes the key separately from the customizer, so a change of format on one side shows up as
  // a missing part. The node is not checked and must be below 12.
  static std::string NodeKey(const std::string& race, std::size_t node, int index, int base,
                             int attire) {
    return "Resources/Avatar/Skins/" + race + "/" + kNodes[node] + "/" + std::to_string(index) +
           "_" + std::to_string(base) + "_" + std::to_string(attire) + ".prefab";
  }

  // Every key of the catalogue with its load count, for "only these were loaded".
  std::vector<std::string> LoadedKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> out;
    for (const auto& k : keys) {
      // Adds both kinds of count, so one list can mix template and texture keys. A key loaded
      // twice appears twice in the result.
      int n = catalog.LoadCount(k) + catalog.TextureLoadCount(k);
      for (int i = 0; i < n; ++i) out.push_back(k);
    }
    return out;
  }

  // Without withAvatar the template still has its bones, skin root and Animator, so it loads well
  // but offers no Avatar to build from.
  void AddSkeleton(const std::string& key, bool withAvatar = true) {
    catalog.AddPrefab(
        key,
        [withAvatar](Zuq::Engine::SceneObject& root) {
          auto& w = root.world();
          auto& skeleton = w.CreateObject("Skeleton", &root.transform());
          Zuq::Engine::Transform* parent = &skeleton.transform();
          for (const char* bone : kBones) {
            auto& b = w.CreateObject(bone, parent);
            b.transform().localPosition = {0, 1, 0};
            // Moves one level down, which turns the list into a single chain. Each bone sits 1
            // above its parent, so "Hips" is 1 above "Skeleton", "Spine" 2 and "g_R_Hand" 6.
            parent = &b.transform();
          }
          auto& skin = w.CreateObject("Skin", &root.transform());
          root.AddComponent<Zuq::Engine::Animator>().SetController(AvatarAnimations());
          if (!withAvatar) return;
          auto& avatar = root.AddComponent<Common::CustomAvatar>();
          avatar.rootBone = &skeleton.transform();
          avatar.skinRoot = &skin.transform();
        },
        {2, ""});
  }

  void AddNode(const std::string& key, const std::string& nodeName) {
    catalog.AddPrefab(key,
                      [nodeName](Zuq::Engine::SceneObject& root) {
                        auto& w = root.world();
                        auto& node = root.AddComponent<Common::CustomAvatarNode>();
                        auto& mesh = w.CreateObject(nodeName + "Mesh", &root.transform());
                        auto& skin = mesh.AddComponent<Zuq::Engine::SkinnedMeshRenderer>();
                        // Only the Bust's first material has the name under which the customizer
                        // sets the logo. The second, "Skin", lets a test check that other
                        // materials stay without it.
                        skin.SetSharedMaterials({std::make_shared<Zuq::Engine::Material>(
                                                     nodeName == "Bust" ? "MARK_tp" : "Cloth"),
                                                 std::make_shared<Zuq::Engine::Material>("Skin")});
                        // A part template has no bones of its own, so it carries their names until
                        // it is placed on a skeleton.
                        auto& init = mesh.AddComponent<Common::AvatarSkinInitializer>();
                        init.rootBoneName = "Hips";
                        init.boneNames = {"Hips", "Spine"};
                        // One level with one renderer; tests that need more levels build their own
                        // parts.
                        node.lodLevelSettings = {{{&skin}}};
                      },
                      {2, ""});
  }
};

}  // namespace Scenes::Character::Testing
