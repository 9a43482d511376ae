/*
 * Keeps a movie material's availability and started state, and counts the will-render
 * notifications its movie step makes in Always mode.
 */
#include "engine/movie/movie_material.h"

namespace Zuq::Engine {

MovieMaterial::MovieMaterial() : material_(std::make_shared<Material>("Movie")) {}

void MovieMaterial::SetMaterialAvailable(bool available) {
  if (available == isMaterialAvailable_) return;
  isMaterialAvailable_ = available;
  // Before the first frame a change is stored without a call, so a kind that starts later must
  // read IsMaterialAvailable().
  if (IsStarted() && !IsDestroying()) OnMaterialAvailabilityChanged(available);
}

void MovieMaterial::MovieStep() {
  if (renderMode == MovieRenderMode::Always) NotifyWillRender();
}

void MovieMaterial::OnMaterialAvailabilityChanged(bool) {}

void MovieMaterial::OnFirstFrame() {
  isStarted_ = true;
}

void MovieMaterial::OnDestroyed() {
  isStarted_ = false;
}

void MovieMaterial::NotifyWillRender() {
  ++willRenderCount_;
}

}  // namespace Zuq::Engine
