#pragma once

// Position, rotation and scale of a scene object, relative to its parent. The hierarchy itself
// (parent, ordered children) lives here too; the world keeps activation and scene membership in
// step when it changes.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace Zuq::Engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
 public:
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& sceneObject() const { return *owner_; }

  // Local pose, plain data.
  Vec3 localPosition{};
  Quat localRotation{};
  Vec3 localScale = Vec3::One();

  Transform* Parent() const;
  // Moves this object under `parent` (nullptr: to the roots of its scene), keeping its world
  // pose unless told otherwise; it joins the parent's scene. A parent inside this object's own
  // subtree is refused with std::invalid_argument.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  std::size_t ChildCount() const;
  Transform& Child(std::size_t index) const;
  std::vector<Transform*> Children() const;
  std::size_t SiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  Transform& Root();
  // Whether `other` is this transform or one of its ancestors.
  bool IsChildOf(const Transform& other) const;
  // The descendant at a path of child names ("Panel/Title"), or nullptr.
  Transform* Find(std::string_view path) const;

  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  void SetRotation(Quat world);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  Vec3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quat::Euler(degrees); }
  // The world scale, ignoring the skew that rotated non-uniform parents would add.
  Vec3 LossyScale() const;

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

  void Translate(Vec3 delta, Space space = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  // Turns the forward axis to `target`; nothing happens when the target is this position.
  void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());
  void LookAt(const Transform& target, Vec3 worldUp = Vec3::Up()) {
    LookAt(target.Position(), worldUp);
  }

 private:
  friend class SceneObject;
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  SceneObject* owner_;
};

}  // namespace Zuq::Engine
