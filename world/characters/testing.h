#pragma once

// The characters' test world: 60 fps frames, a floor box whose top is at y = 0, the built-in
// input map on scripted input, a camera facing +z, and builders for the local player and
// remote players.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/network_player.h"
#include "engine/input/input_components.h"
#include "engine/input/input_mapper.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/world.h"
#include "foundation/input/additional_input_initializer.h"
#include "foundation/input/control_input_manager.h"
#include "world/avatars/avatar_customizer.h"
#include "world/characters/in_game_character.h"
#include "world/characters/my_player.h"
#include "world/characters/overhead_caption.h"
#include "world/characters/profile_card_presenter.h"

namespace Scenes::Character::Testing {

// Records the cards characters ask to open.
struct RecordingPresenter final : IProfileCardPresenter {
  std::vector<std::pair<std::int64_t, bool>> shown;
  // "name:user id" or "name:data" per non-player card.
  std::vector<std::string> npcCards;
  void ShowOtherProfileCard(std::int64_t userId, bool canFollow) override {
    shown.emplace_back(userId, canFollow);
  }
  void ShowNpcProfileCard(const std::string& name, const std::optional<Common::AvatarEquipments>&,
                          const Common::ProfileCardData&) override {
    npcCards.push_back(name + ":data");
  }
  void ShowNpcProfileCard(const std::string& name, const std::optional<Common::AvatarEquipments>&,
                          std::int64_t userId) override {
    npcCards.push_back(name + ":" + std::to_string(userId));
  }
};

struct CharacterWorld {
  Zuq::Engine::World world;
  Zuq::Engine::ScriptedInputSource& input;
  Zuq::Engine::UiInputModule& module;
  Util::ControlInputManager& manager;
  Zuq::Engine::Camera& camera;

  CharacterWorld()
      : input(InstallInput(world)),
        module(world.CreateObject("Input").AddComponent<Zuq::Engine::UiInputModule>()),
        manager(module.sceneObject().AddComponent<Util::ControlInputManager>()),
        camera(world.CreateObject("Camera").AddComponent<Zuq::Engine::Camera>()) {
    Box("Floor", {0, -0.5f, 0}, {200, 1, 200});
  }

  static Zuq::Engine::ScriptedInputSource& InstallInput(Zuq::Engine::World& world) {
    auto& system = Zuq::Engine::InputSystem::Install(
        world, std::make_unique<Zuq::Engine::ScriptedInputSource>());
    system.Mapper().Configure(Util::DefaultInputMap());
    return dynamic_cast<Zuq::Engine::ScriptedInputSource&>(system.Source());
  }

  Zuq::Engine::BoxCollider& Box(std::string name, Zuq::Engine::Vec3 center,
                                Zuq::Engine::Vec3 size) {
    auto& o = world.CreateObject(std::move(name));
    o.transform().localPosition = center;
    auto& box = o.AddComponent<Zuq::Engine::BoxCollider>();
    box.size = size;
    return box;
  }

  // A character object: the avatar-sized controller, a caption child, a customiser and a body of
  // kind Body, woken with the player component P when one is given.
  template <class Body>
  Zuq::Engine::SceneObject& Character(std::string name, Zuq::Engine::Vec3 at, int layer = 0) {
    auto& o = world.CreateObject(std::move(name));
    o.SetActive(false);
    o.SetLayer(layer);
    o.transform().localPosition = at;
    auto& c = o.AddComponent<Zuq::Engine::CharacterController>();
    c.height = 1.8f;
    c.radius = 0.5f;
    c.skinWidth = 0.08f;
    c.center = {0, 0.981f, 0};
    auto& caption = world.CreateObject("Caption");
    caption.transform().SetParent(&o.transform());
    caption.AddComponent<Common::OverheadCaption>();
    o.AddComponent<Common::AvatarCustomizer>();
    o.AddComponent<Body>();
    return o;
  }

  // The local player writing into `player` (a fresh one when none).
  MyPlayer& LocalPlayer(Zuq::Engine::Vec3 at,
                        std::shared_ptr<ZuqgNetworkClient::NetworkPlayer> player =
                            std::make_shared<ZuqgNetworkClient::NetworkPlayer>()) {
    auto& o = Character<Common::InGameCharacterPhysical>("MyPlayer", at);
    auto& me = o.AddComponent<MyPlayer>();
    me.networkPlayer = std::move(player);
    o.SetActive(true);
    return me;
  }
};

}  // namespace Scenes::Character::Testing
