/*
 * Keeps a character's caption turned to the camera, scaled by depth and coloured by its
 * administrator flag. Waking caches the mesh and collider that the setters write to, and the first
 * frame looks up the camera that late frames read. message_ holds the real text, while the mesh
 * may show a position instead when the testers' option is on.
 */
#include "world/characters/overhead_caption.h"

#include <cstdio>
#include <variant>

#include "engine/debug_console.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/core/scene_hooks.h"

namespace Scenes::Character::Common {

using Zuq::Engine::Vec3;

namespace {

// The testers' switch that shows each character's position instead of its name.
constexpr const char* kShowPositionOption = "ShowPositionOnOverheadCaption";

bool ShowsPosition(Zuq::Engine::World& world) {
  auto& console = Zuq::Engine::DebugConsole::Of(world);
  if (!console.Find(kShowPositionOption)) return false;
  auto value = console.Get(kShowPositionOption);
  // A value of another type gives a null pointer here and counts as off instead of throwing.
  const bool* on = std::get_if<bool>(&value);
  return on && *on;
}

}  // namespace

Zuq::Engine::Color OverheadCaptionColorSetBase::GetColorOf(const OverheadCaption& caption) const {
  return caption.IsAdministrator() ? administrator : normal;
}

void OverheadCaption::OnWake() {
  text_ = GetComponent<Zuq::Engine::TextMesh>();
  collider_ = GetComponent<Zuq::Engine::BoxCollider>();
}

void OverheadCaption::Text(std::string text) {
  message_ = std::move(text);
  if (auto* t = text_.Get()) {
    t->SetText(message_);
    if (auto* box = collider_.Get()) box->size = {t->PreferredWidth(), t->PreferredHeight(), 0};
  }
}

void OverheadCaption::IsAdministrator(bool value) {
  isAdministrator_ = value;
  ApplyColor();
}

void OverheadCaption::ApplyColor() {
  auto* t = text_.Get();
  if (t && colorSet) t->color = colorSet->GetColorOf(*this);
}

void OverheadCaption::OnFirstFrame() {
  camera_ = Util::FindHook<ICaptionCamera>(world());
  // Late frames test this Ref before they touch the raw camera_, so a camera that is no Component
  // gets only the first frame's rotation.
  cameraComponent_ = dynamic_cast<Zuq::Engine::Component*>(camera_);
  if (camera_)
    transform().SetRotation(Zuq::Engine::Quat::LookRotation(camera_->CameraTransform().Forward()));
}

void OverheadCaption::OnLateFrame() {
  if (!cameraComponent_) return;
  const Zuq::Engine::Transform& camera = camera_->CameraTransform();
  Vec3 forward = camera.Forward();
  // Depth along the view direction, not straight distance: with the camera at the origin facing
  // +z, (2, 1, 6) gives 6.
  float along = Vec3::Dot(forward, transform().Position() - camera.Position());
  if (along < 0) return;  // behind the camera: as it was
  float preferable = camera_->PreferableDistance();
  // No preferred distance to shrink against: full size.
  float d = preferable > 0 ? along / preferable : 1.0f;
  transform().SetRotation(Zuq::Engine::Quat::LookRotation(forward));
  // With a preferred distance of 3, depth 1.5 gives 0.5, while depth 6 gives 2 and is capped to 1.
  float s = d < 1 ? d : 1.0f;
  transform().localScale = {s, s, s};
  if (ShowsPosition(world())) {
    if (auto* t = text_.Get()) {
      Vec3 p = transform().Parent() ? transform().Parent()->Position() : transform().Position();
      char line[96];
      std::snprintf(line, sizeof line, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x),
                    static_cast<double>(p.y), static_cast<double>(p.z));
      // Goes to the mesh alone: message_ and the collider size stay, and the position remains
      // until Text is called again.
      t->SetText(line);
    }
  }
}

}  // namespace Scenes::Character::Common
