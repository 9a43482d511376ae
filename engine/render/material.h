#pragma once

// A material: a name and the textures it draws with, by shader property ("_MainTex", say).
// Renderers share one by std::shared_ptr, so a change reaches every renderer using it.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/texture.h"

namespace Zuq::Engine {

class Material {
 public:
  explicit Material(std::string name = {}) : name_(std::move(name)) {}
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  const std::string& Name() const { return name_; }

  // None when the property carries no texture.
  std::shared_ptr<Texture> GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
  }
  // A null texture clears the property.
  void SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    if (texture) {
      textures_.insert_or_assign(std::string(property), std::move(texture));
    } else if (auto it = textures_.find(property); it != textures_.end()) {
      textures_.erase(it);
    }
  }
  bool HasTexture(std::string_view property) const { return textures_.contains(property); }

 private:
  std::string name_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
};

}  // namespace Zuq::Engine
