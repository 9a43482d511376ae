#pragma once

// A texture a camera renders into, shown elsewhere (a UI image, a screen in the field). Only its
// size is modelled. Its owner decides its life; handles to it read none once it is gone.

#include <stdexcept>
#include <string>

#include "engine/object.h"

namespace Zuq::Engine {

class RenderTexture final : public Object {
 public:
  // Sizes are whole pixels above 0; others are refused with std::invalid_argument.
  RenderTexture(int width, int height) { SetSize(width, height); }
  ~RenderTexture() override { MarkDead(); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
      throw std::invalid_argument("a render texture needs a size above 0, not " +
                                  std::to_string(width) + " x " + std::to_string(height));
    }
    width_ = width;
    height_ = height;
  }

 private:
  int width_ = 1;
  int height_ = 1;
};

}  // namespace Zuq::Engine
