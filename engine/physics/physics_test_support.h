#pragma once

// Shared fixture of the physics tests: a world of 60 fps frames and 50 Hz physics with a floor
// whose top is at y = 0, and builders for boxes and avatar-sized controllers.

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/world.h"

namespace Zuq::Engine::Testing {

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() : floor_(Box("Floor", {0, -0.5f, 0}, {100, 1, 100})) {}

  PhysicsWorld& Physics() { return PhysicsWorld::Of(world_); }

  BoxCollider& Box(std::string name, Vec3 center, Vec3 size, int layer = 0) {
    SceneObject& o = world_.CreateObject(std::move(name));
    o.SetLayer(layer);
    o.transform().localPosition = center;
    BoxCollider& box = o.AddComponent<BoxCollider>();
    box.size = size;
    return box;
  }

  // The avatar's body: height 1.8, radius 0.5, skin 0.08, centre (0, 0.981, 0).
  CharacterController& Avatar(std::string name, Vec3 position, int layer = 0) {
    SceneObject& o = world_.CreateObject(std::move(name));
    o.SetLayer(layer);
    o.transform().localPosition = position;
    CharacterController& c = o.AddComponent<CharacterController>();
    c.height = 1.8f;
    c.radius = 0.5f;
    c.skinWidth = 0.08f;
    c.center = {0, 0.981f, 0};
    return c;
  }

  static Vec3 PositionOf(const Component& c) { return c.transform().Position(); }

  World world_;
  BoxCollider& floor_;
};

}  // namespace Zuq::Engine::Testing
