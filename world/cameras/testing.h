#pragma once

// The cameras' test world: the characters' world (60 fps, a floor, scripted input) with the
// local player, a look-at marker 1.5 above it, and the camera's object carrying the manager and
// the five controllers (aspect 16/9, fov 60); and focus-target quads.

#include <vector>

#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "world/cameras/camera_controllers.h"
#include "world/cameras/camera_manager.h"
#include "world/cameras/focus/focus_target.h"
#include "world/cameras/look_at.h"
#include "world/cameras/player_camera_controller.h"
#include "world/characters/testing.h"

namespace Scenes::Camera::Testing {

// Which focus views a test quad supports.
struct Supports {
  bool front = true, fixed = true, tour = true;
};

struct CameraWorld : Character::Testing::CharacterWorld {
  static constexpr float kEyeHeight = 1.5f;

  Character::MyPlayer& player;
  Character::LookAt& lookAt;
  CameraManager* manager = nullptr;
  PlayerCameraController* orbit = nullptr;
  FirstPersonCameraController* firstPerson = nullptr;
  FrontCameraController* front = nullptr;
  FixedBirdsEyeCameraController* fixed = nullptr;
  BirdsEyeCameraController* tour = nullptr;

  enum class Cycle { All, FocusViews, FocusViewsOnly };

  // The manager's list: orbit, first person and the three focus views; the orbit camera and the
  // focus views; or the focus views alone. The controllers left out are disabled.
  explicit CameraWorld(Cycle cycle = Cycle::All)
      : player(LocalPlayer({0, 0, 0})), lookAt(MakeLookAt(world, player)) {
    player.sceneObject().SetLayer(8);
    camera.SetAspect(16.0f / 9.0f);
    auto& o = camera.sceneObject();
    Zuq::Engine::World::WakeBatch batch(world);
    manager = &o.AddComponent<CameraManager>();
    orbit = &o.AddComponent<PlayerCameraController>();
    firstPerson = &o.AddComponent<FirstPersonCameraController>();
    front = &o.AddComponent<FrontCameraController>();
    fixed = &o.AddComponent<FixedBirdsEyeCameraController>();
    tour = &o.AddComponent<BirdsEyeCameraController>();
    if (cycle != Cycle::FocusViewsOnly)
      manager->cameraControllers.emplace_back(orbit);
    else
      orbit->SetEnabled(false);
    if (cycle == Cycle::All)
      manager->cameraControllers.emplace_back(firstPerson);
    else
      firstPerson->SetEnabled(false);
    manager->cameraControllers.emplace_back(front);
    manager->cameraControllers.emplace_back(fixed);
    manager->cameraControllers.emplace_back(tour);
  }

  static Character::LookAt& MakeLookAt(Zuq::Engine::World& world, Character::MyPlayer& player) {
    auto& o = world.CreateObject("LookAt", &player.transform());
    o.transform().localPosition = {0, kEyeHeight, 0};
    return o.AddComponent<Character::LookAt>();
  }

  Zuq::Engine::Vec3 Eye() const { return lookAt.transform().Position(); }
  Zuq::Engine::Vec3 CameraPosition() const { return camera.transform().Position(); }

  // A quad of `size` (x, y) centred at `at`, facing (its -z side shown) against `forward`.
  Focus::FocusTargetQuad& Quad(Zuq::Engine::Vec3 at, Zuq::Engine::Vec2 size,
                               Zuq::Engine::Vec3 forward = Zuq::Engine::Vec3::Forward(),
                               Supports supports = Supports()) {
    auto& o = world.CreateObject("Screen");
    o.SetActive(false);
    o.transform().localPosition = at;
    o.transform().localRotation = Zuq::Engine::Quat::LookRotation(forward);
    o.transform().localScale = {size.x, size.y, 1};
    o.AddComponent<Zuq::Engine::MeshFilter>().mesh = Zuq::Engine::Mesh::Quad();
    o.AddComponent<Zuq::Engine::Renderer>();
    if (supports.front) o.AddComponent<Focus::FocusTargetFrontViewSupport>();
    if (supports.fixed) o.AddComponent<Focus::FocusTargetFixedBirdsEyeSupport>();
    if (supports.tour) o.AddComponent<Focus::FocusTargetBirdsEyeSupport>();
    auto& quad = o.AddComponent<Focus::FocusTargetQuad>();
    o.SetActive(true);
    return quad;
  }
};

}  // namespace Scenes::Camera::Testing
