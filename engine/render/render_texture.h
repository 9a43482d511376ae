#pragma once

// A texture a camera renders into, shown elsewhere (a UI image, a screen in the field). Only its
// size is modelled. Shared by std::shared_ptr like every texture; a camera rendering into one
// holds it.

#include <stdexcept>
#include <string>

#include "engine/render/texture.h"

namespace Zuq::Engine {

class RenderTexture final : public Texture {
 public:
  // Sizes are whole pixels above 0; others are refused with std::invalid_argument.
  RenderTexture(int width, int height, std::string name = {})
      : Texture(std::move(name), Checked(width, height, width), Checked(width, height, height)) {}

 private:
  static int Checked(int width, int height, int value) {
    if (width <= 0 || height <= 0) {
      throw std::invalid_argument("a render texture needs a size above 0, not " +
                                  std::to_string(width) + " x " + std::to_string(height));
    }
    return value;
  }
};

}  // namespace Zuq::Engine
