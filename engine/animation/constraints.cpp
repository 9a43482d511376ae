/*
 * Holds an object to its weighted sources. TakeOffset stores where the object stands relative to a
 * source, and Follow turns the stored offsets back into a pose or scale. Enabling a constraint
 * enters it in the world's AnimationPass and disabling takes it out. Apply picks the usable
 * sources and calls Follow only with a total weight above 0, so Follow can divide by it.
 */
#include "engine/animation/constraints.h"

#include <stdexcept>
#include <string>

#include "engine/animation/animation_pass.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

// A source scale of 0 has no ratio, so 1 stands in for it; otherwise 3 over 2 gives 1.5.
float Ratio(float own, float source) {
  return source != 0 ? own / source : 1.0f;
}

}  // namespace

int Constraint::AddSource(Transform& source, float weight) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(weight >= 0)) {
    throw std::invalid_argument("constraint \"" + Name() + "\": a source weight of " +
                                std::to_string(weight) + " is below 0");
  }
  SourceEntry entry;
  entry.object = Ref<SceneObject>(&source.sceneObject());
  entry.weight = weight;
  if (active_) TakeOffset(entry);
  sources_.push_back(std::move(entry));
  return SourceCount() - 1;
}

Transform* Constraint::Source(int index) const {
  if (index < 0 || index >= SourceCount()) return nullptr;
  SceneObject* o = sources_[static_cast<std::size_t>(index)].object.Get();
  return o ? &o->transform() : nullptr;
}

void Constraint::SetConstraintActive(bool active) {
  // Activating an active constraint again keeps the offsets it has.
  if (active && !active_) {
    for (auto& s : sources_) TakeOffset(s);
  }
  active_ = active;
}

void Constraint::Apply() {
  if (!active_) return;
  std::vector<const SourceEntry*> live;
  float total = 0;
  for (const auto& s : sources_) {
    // Sources that are gone leave the total as well, so the others take over their share: of
    // weights 1 and 3, losing the 3 leaves the first with 1 / 1.
    if (s.weight > 0 && s.object) {
      live.push_back(&s);
      total += s.weight;
    }
  }
  if (total > 0) Follow(live, total);
}

void Constraint::OnEnabled() {
  AnimationPass::Of(world()).Add(*this);
}

void Constraint::OnDisabled() {
  AnimationPass::Of(world()).Remove(*this);
}

void ParentConstraint::TakeOffset(SourceEntry& source) const {
  const Transform& from = source.object->transform();
  // Undoing the source's rotation puts the offset in its own axes, so it turns with the source
  // later.
  Quat inverse = from.Rotation().Inverse();
  source.positionOffset = inverse * (transform().Position() - from.Position());
  source.rotationOffset = inverse * transform().Rotation();
}

void ParentConstraint::Follow(const std::vector<const SourceEntry*>& sources, float totalWeight) {
  Vec3 position{};
  Quat rotation = Quat::Identity();
  float blended = 0;
  for (const SourceEntry* s : sources) {
    const Transform& from = s->object->transform();
    float w = s->weight / totalWeight;
    position += (from.Position() + from.Rotation() * s->positionOffset) * w;
    Quat r = from.Rotation() * s->rotationOffset;
    // For weights 1, 1 and 2 the shares are 0.25, 0.25 and 0.5, and the second and third pull by
    // 0.25 / 0.5 and 0.5 / 1.
    blended += w;
    // A running mean of the rotations: each source pulls by its share of the weight so far.
    rotation = blended == w ? r : Quat::Slerp(rotation, r, w / blended);
  }
  transform().SetPosition(position);
  transform().SetRotation(rotation.Normalized());
}

void ScaleConstraint::TakeOffset(SourceEntry& source) const {
  Vec3 lossy = source.object->transform().LossyScale();
  Vec3 own = transform().localScale;
  source.scaleRatio = {Ratio(own.x, lossy.x), Ratio(own.y, lossy.y), Ratio(own.z, lossy.z)};
}

void ScaleConstraint::Follow(const std::vector<const SourceEntry*>& sources, float totalWeight) {
  Vec3 scale{};
  for (const SourceEntry* s : sources) {
    Vec3 lossy = s->object->transform().LossyScale();
    float w = s->weight / totalWeight;
    scale +=
        Vec3{lossy.x * s->scaleRatio.x, lossy.y * s->scaleRatio.y, lossy.z * s->scaleRatio.z} * w;
  }
  transform().localScale = scale;
}

}  // namespace Zuq::Engine
