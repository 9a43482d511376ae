/*
 * Chooses what a group of renderers shows: the movie's material first, then a signage image, then
 * the renderers' own materials. The first frame checks the targets and records their materials,
 * which later restoring relies on. After that, changes of movie availability and signage reports
 * go through the same choice, which also raises the link event. Destruction puts the recorded
 * materials back.
 */
#include "foundation/movie/movie_controller_multi.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Util {

using Zuq::Engine::Renderer;

void MovieControllerMulti::OnFirstFrame() {
  MovieMaterial::OnFirstFrame();
  if (targets.empty()) targets = {GetComponent<Renderer>()};
  bool missing = std::any_of(targets.begin(), targets.end(), [](const auto& t) { return !t; });
  if (missing) {
    world().Log().Error("MovieControllerMulti(" + Name() +
                        "): a render target is missing; add a renderer to this object or set "
                        "the targets by hand");
    // Nothing is recorded or hidden yet, so OnDestroyed leaves the valid targets as they are.
    world().DestroyImmediate(static_cast<Zuq::Engine::Component&>(*this));
    return;
  }
  originalMaterials_.clear();
  // Recorded before the first Show, which would overwrite the shared materials.
  for (const auto& target : targets) originalMaterials_.push_back(target->SharedMaterial());
  isRecorded_ = true;
  if (!useOriginalMaterial) {
    for (const auto& target : targets) target->SetEnabled(false);
  }
}

void MovieControllerMulti::MovieStep() {
  MovieMaterial::MovieStep();
  // Other render modes, and a movie driven by a renderer owner, are left to the base.
  if (renderMode != Zuq::Engine::MovieRenderMode::WhenVisible || IsRendererOwnerDriven()) return;
  bool seen = std::any_of(targets.begin(), targets.end(),
                          [](const auto& t) { return t && t->IsVisible(); });
  // One notification per step, however many targets are seen.
  if (seen) NotifyWillRender();
}

void MovieControllerMulti::OnMaterialAvailabilityChanged(bool available) {
  MovieMaterial::OnMaterialAvailabilityChanged(available);
  if (IsMaterialAvailable()) {
    Show(GetMaterial());
    onLinkAvailabilityChanged.Raise(false);
    return;
  }
  if (ISignageSource* signage = Signage()) {
    if (auto image = signage->ImageMaterial()) {
      Show(image);
      onLinkAvailabilityChanged.Raise(signage->HasLink());
      return;
    }
  }
  RestoreOriginals();
  onLinkAvailabilityChanged.Raise(false);
}

void MovieControllerMulti::OnDestroyed() {
  if (isRecorded_) {
    RestoreOriginals();
    originalMaterials_.clear();
    isRecorded_ = false;
  }
  MovieMaterial::OnDestroyed();
}

void MovieControllerMulti::SignageChangeHandler(ISignageSource& signage) {
  signage_ = &signage;
  // Null for a signage that is not an engine object; Signage() then returns the plain pointer, and
  // the caller must keep that signage alive.
  signageObject_ = dynamic_cast<Zuq::Engine::Object*>(&signage);
  // Runs the whole choice again, so a new image appears at once if the movie is unavailable.
  OnMaterialAvailabilityChanged(IsMaterialAvailable());
}

ISignageSource* MovieControllerMulti::Signage() const {
  if (signageObject_.Names() && !signageObject_) return nullptr;  // destroyed since
  return signage_;
}

void MovieControllerMulti::Show(const std::shared_ptr<Zuq::Engine::Material>& material) {
  for (const auto& target : targets) {
    if (Renderer* r = target.Get()) {
      r->SetSharedMaterial(material);
      r->SetEnabled(true);
    }
  }
}

void MovieControllerMulti::RestoreOriginals() {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Renderer* r = targets[i].Get();
    if (!r) continue;
    // The size check covers targets appended after recording: they have no recorded material and
    // keep the one they show.
    if (isRecorded_ && i < originalMaterials_.size()) r->SetSharedMaterial(originalMaterials_[i]);
    if (!useOriginalMaterial) r->SetEnabled(false);
  }
}

}  // namespace Util
