#pragma once

// A material: a name and the textures it draws with, by shader property ("_MainTex", say, or its
// id from Shader::PropertyToID), and the main texture's scale and offset. Renderers share one by
// std::shared_ptr, so a change reaches every renderer using it; a renderer's own copy is made by
// Instance. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace Zuq::Engine {

class Material {
 public:
  explicit Material(std::string name = {}) : name_(std::move(name)) {}
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  const std::string& Name() const { return name_; }

  // The main texture's tiling and offset.
  Vec2 mainTextureScale{1, 1};
  Vec2 mainTextureOffset{};

  // None when the property carries no texture.
  std::shared_ptr<Texture> GetTexture(std::string_view property) const {
    return GetTexture(Shader::PropertyToID(property));
  }
  std::shared_ptr<Texture> GetTexture(int propertyId) const {
    auto it = textures_.find(propertyId);
    return it == textures_.end() ? nullptr : it->second;
  }
  // A null texture clears the property.
  void SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    SetTexture(Shader::PropertyToID(property), std::move(texture));
  }
  void SetTexture(int propertyId, std::shared_ptr<Texture> texture) {
    if (texture) {
      textures_.insert_or_assign(propertyId, std::move(texture));
    } else {
      textures_.erase(propertyId);
    }
  }
  bool HasTexture(std::string_view property) const {
    return textures_.contains(Shader::PropertyToID(property));
  }

  // A copy of this material named "<name> (Instance)", with the same textures, scale and offset.
  std::shared_ptr<Material> Instance() const {
    auto copy = std::make_shared<Material>(name_ + " (Instance)");
    copy->textures_ = textures_;
    copy->mainTextureScale = mainTextureScale;
    copy->mainTextureOffset = mainTextureOffset;
    return copy;
  }

 private:
  std::string name_;
  std::map<int, std::shared_ptr<Texture>> textures_;
};

}  // namespace Zuq::Engine
