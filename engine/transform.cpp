/*
 * Answers questions about the hierarchy and converts between local and world poses. Parents and
 * children are looked up through the owning scene object, and world values are worked out on
 * demand by recursing up the parents, with nothing cached. The world setters convert into the
 * parent's space and write the local fields, so a later move of the parent carries this object
 * along. A change of parent is handed to the world.
 */
#include "engine/transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

// A zero scale flattens its axis and has no inverse; that component becomes 0 instead of infinity
// or NaN.
Vec3 DivideSafe(Vec3 a, Vec3 b) {
  auto d = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

}  // namespace

Transform* Transform::Parent() const {
  SceneObject* p = owner_->parent_;
  return p ? &p->transform_ : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  owner_->world().Reparent(*owner_, parent ? &parent->sceneObject() : nullptr, keepWorldPose);
}

std::size_t Transform::ChildCount() const {
  return owner_->children_.size();
}

Transform& Transform::Child(std::size_t index) const {
  if (index >= owner_->children_.size()) throw std::out_of_range("child index out of range");
  return owner_->children_[index]->transform_;
}

std::vector<Transform*> Transform::Children() const {
  std::vector<Transform*> out;
  out.reserve(owner_->children_.size());
  for (const auto& c : owner_->children_) out.push_back(&c->transform_);
  return out;
}

std::size_t Transform::SiblingIndex() const {
  // An object without a parent is ordered among the roots of its scene.
  const auto& siblings = owner_->parent_ ? owner_->parent_->children_ : owner_->scene_->roots_;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == owner_) return i;
  }
  return 0;
}

void Transform::SetSiblingIndex(std::size_t index) {
  auto& siblings = owner_->parent_ ? owner_->parent_->children_ : owner_->scene_->roots_;
  std::size_t from = SiblingIndex();
  // Past the end means last: with 4 siblings, 9 becomes 3. The index is the final position, so
  // moving A to 2 in [A, B, C] erases to [B, C] and inserts to [B, C, A].
  index = std::min(index, siblings.size() - 1);
  auto item = std::move(siblings[from]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

Transform& Transform::Root() {
  Transform* t = this;
  while (Transform* p = t->Parent()) t = p;
  return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
  // Starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->Parent()) {
    if (t == &other) return true;
  }
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const auto& c : at->owner_->children_) {
      // The first child of that name wins. If the rest of the path fails below it, a later
      // namesake is not tried.
      if (c->Name() == name) {
        next = &c->transform_;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    // A trailing slash leaves an empty rest, so "Panel/" finds Panel. An empty path finds this
    // transform.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

Vec3 Transform::Position() const {
  const Transform* p = Parent();
  return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
  const Transform* p = Parent();
  localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quat Transform::Rotation() const {
  const Transform* p = Parent();
  return p ? p->Rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quat world) {
  const Transform* p = Parent();
  // Solves parent * local = world for the local rotation. Normalizing keeps rounding errors from
  // building up over repeated sets.
  localRotation = (p ? p->Rotation().Inverse() * world : world).Normalized();
}

Vec3 Transform::LossyScale() const {
  const Transform* p = Parent();
  return p ? Vec3::Scale(p->LossyScale(), localScale) : localScale;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotation, then offset; InverseTransformPoint undoes them in reverse. With scale 2,
  // no rotation and position (1, 0, 0), local (3, 0, 0) becomes (7, 0, 0).
  Vec3 inParent = localRotation * Vec3::Scale(localScale, local) + localPosition;
  const Transform* p = Parent();
  return p ? p->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Transform* p = Parent();
  Vec3 inParent = p ? p->InverseTransformPoint(world) : world;
  return DivideSafe(localRotation.Inverse() * (inParent - localPosition), localScale);
}

void Transform::Translate(Vec3 delta, Space space) {
  // The delta is rotated but not scaled, so a scaled object still moves by the length given.
  SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
  Quat r = Quat::Euler(eulerDegrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    localRotation = (localRotation * r).Normalized();
  } else {
    SetRotation(r * Rotation());
  }
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat r = Quat::AngleAxis(degrees, axis);
  SetPosition(point + r * (Position() - point));
  SetRotation(r * Rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 forward = target - Position();
  if (forward.Normalized() == Vec3{}) return;
  SetRotation(Quat::LookRotation(forward, worldUp));
}

}  // namespace Zuq::Engine
