#pragma once

// A stand-in for the streaming-movie middleware's material component: it owns a native player
// that plays a movie into a material, reports when that material becomes available or
// unavailable, and is told before each frame that it will be rendered, always, only when seen or
// never. Playing, URLs and errors are not modelled; the program (or a test) reports the
// material's availability, and the player's will-render notifications are counted.
//
// Kinds extend its steps: the movie step (each frame while enabled), the availability change,
// and the component's first-frame and destroy steps; an override calls the base step.

#include <memory>

#include "engine/component.h"
#include "engine/render/material.h"

namespace Zuq::Engine {

enum class MovieRenderMode : int { Always = 0, WhenVisible = 1, Never = 2 };

class MovieMaterial : public Component {
 public:
  MovieRenderMode renderMode = MovieRenderMode::Always;

  MovieMaterial();

  // The material the movie plays into; it shows a picture only while available.
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  bool IsMaterialAvailable() const { return isMaterialAvailable_; }
  // What the player reports: a change runs the availability step, from the first-frame step
  // (where the player starts) until the destroy step.
  void SetMaterialAvailable(bool available);

  // Whether a renderer owner drives the movie's rendering (then nobody else notifies).
  bool IsRendererOwnerDriven() const { return isRendererOwnerDriven_; }
  void SetRendererOwnerDriven(bool driven) { isRendererOwnerDriven_ = driven; }

  // The native player's will-render notifications so far.
  int WillRenderCount() const { return willRenderCount_; }
  // Whether the base's first-frame step ran (and its destroy step has not).
  bool IsStarted() const { return isStarted_; }

 protected:
  // In Always mode the base notifies the player once; otherwise it leaves that to others.
  virtual void MovieStep();
  virtual void OnMaterialAvailabilityChanged(bool available);
  void OnFirstFrame() override;
  void OnDestroyed() override;
  // Tells the native player that its material is about to be rendered.
  void NotifyWillRender();

 private:
  void OnFrame() final { MovieStep(); }

  std::shared_ptr<Material> material_;
  bool isMaterialAvailable_ = false;
  bool isRendererOwnerDriven_ = false;
  bool isStarted_ = false;
  int willRenderCount_ = 0;
};

}  // namespace Zuq::Engine
