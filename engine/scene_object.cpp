/*
 * Implements the parts of a scene object that need the full World and Scene types. Activation and
 * attaching components are passed on to the world.
 */
#include "engine/scene_object.h"

#include <stdexcept>

#include "engine/scene.h"
#include "engine/world.h"

namespace Zuq::Engine {

SceneObject::SceneObject(World& world, Scene& scene, std::string name)
    : world_(&world), scene_(&scene) {
  SetName(std::move(name));
}

SceneObject::~SceneObject() {
  // Components before children, each in reverse order of addition.
  while (!components_.empty()) components_.pop_back();
  while (!children_.empty()) children_.pop_back();
}

bool SceneObject::ActiveInHierarchy() const {
  // One inactive ancestor is enough to make the object inactive, whatever its own flag says.
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

bool SceneObject::IsTemplate() const {
  return scene_->IsInert();
}

void SceneObject::SetActive(bool active) {
  world_->SetActive(*this, active);
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) throw std::out_of_range("layers are 0 to 31");
  layer_ = layer;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  world_->AttachComponent(*this, std::move(component));
}

}  // namespace Zuq::Engine
