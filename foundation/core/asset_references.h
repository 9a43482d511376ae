#pragma once

#include "engine/assets/asset_catalog.h"
#include "engine/scene_object.h"

namespace Util {

// The typed catalogue references the field regions hold for their music and model.
class AssetReferenceAudioClip : public Zuq::Engine::AssetReferenceT<Zuq::Engine::AudioClip> {
 public:
  using AssetReferenceT::AssetReferenceT;
};
class AssetReferenceSceneObject : public Zuq::Engine::AssetReferenceT<Zuq::Engine::SceneObject> {
 public:
  using AssetReferenceT::AssetReferenceT;
};

}  // namespace Util
