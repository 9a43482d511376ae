#pragma once

// One streamed movie shown on several renderers at once (every face of a large screen, say),
// with a signage image in its place while no movie picture is available. A field signage bound
// in the scene reports its changes through SignageChangeHandler; the controller then shows the
// signage's image whenever the movie is unavailable, and says whether a link goes with what is
// shown. While neither is there, the targets get their own materials back, hidden unless
// `useOriginalMaterial` is set.

#include <memory>
#include <vector>

#include "engine/event.h"
#include "engine/movie/movie_material.h"
#include "engine/object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace Util {

// What the controller needs of a signage: its current image material (none while it has no
// image) and whether a link goes with it. The field signage implements it.
class ISignageSource {
 public:
  virtual ~ISignageSource() = default;
  virtual std::shared_ptr<Zuq::Engine::Material> ImageMaterial() const = 0;
  virtual bool HasLink() const = 0;
};

class MovieControllerMulti : public Zuq::Engine::MovieMaterial {
 public:
  // The renderers that show the movie; when empty, the renderer on the controller's object.
  std::vector<Zuq::Engine::Ref<Zuq::Engine::Renderer>> targets;
  bool useOriginalMaterial = false;
  Zuq::Engine::Event<bool> onLinkAvailabilityChanged;

  // Each target's shared material as found before the first frame, in the order of `targets`.
  const std::vector<std::shared_ptr<Zuq::Engine::Material>>& OriginalMaterials() const {
    return originalMaterials_;
  }

  // Remembers the signage and shows what is available now. A signage that is an engine object
  // counts as unbound once it is destroyed.
  void SignageChangeHandler(ISignageSource& signage);

 protected:
  void MovieStep() override;
  void OnMaterialAvailabilityChanged(bool available) override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  ISignageSource* Signage() const;
  // Puts `material` on every target and enables them.
  void Show(const std::shared_ptr<Zuq::Engine::Material>& material);
  // Gives every target its recorded material back, hidden unless `useOriginalMaterial`.
  void RestoreOriginals();

  std::vector<std::shared_ptr<Zuq::Engine::Material>> originalMaterials_;
  bool isRecorded_ = false;
  ISignageSource* signage_ = nullptr;
  Zuq::Engine::Ref<Zuq::Engine::Object> signageObject_;
};

}  // namespace Util
