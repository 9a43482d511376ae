#pragma once

// An object in a scene: a name, a transform, a tag, a layer, an active flag and components.
// The world owns it; hold a Ref<SceneObject> to refer to it across frames.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace Zuq::Engine {

class Scene;
class World;

class SceneObject final : public Object {
 public:
  static constexpr std::string_view kUntagged = "Untagged";

  ~SceneObject() override;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  Scene& scene() const { return *scene_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  // Layers are 0 to 31; others are refused with std::out_of_range.
  void SetLayer(int layer);

  // True from the moment its destruction begins.
  bool IsDestroying() const { return destroying_; }
  // Part of an asset catalogue template: inert, never woken, outside every scene search.
  bool IsTemplate() const;

  // Adds a component; when the object is active (and no scene build is under way) the
  // component wakes inside this call. Refused with std::logic_error on a destroyed object.
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    CollectOwn(out);
    return out;
  }
  // This object first, then its ancestors; only objects active in the hierarchy unless asked.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
      if (!includeInactive && !o->ActiveInHierarchy()) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  // Pre-order over this object and its descendants.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  std::size_t ComponentCount() const { return components_.size(); }

 private:
  friend class World;
  friend class Transform;
  friend class Scene;

  SceneObject(World& world, Scene& scene, std::string name);
  void Attach(std::unique_ptr<Component> component);

  template <class T>
  void CollectOwn(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    CollectOwn(out);
    for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
  }

  World* world_;
  Scene* scene_;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_{*this};
  std::string tag_{kUntagged};
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool pendingDestroy_ = false;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace Zuq::Engine
