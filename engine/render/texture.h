#pragma once

// A picture a material can carry. The engine draws nothing, so a texture is its name and size
// only; kinds that produce pictures derive from it.

#include <string>
#include <utility>

namespace Zuq::Engine {

class Texture {
 public:
  Texture() = default;
  Texture(std::string name, int width, int height)
      : name_(std::move(name)), width_(width), height_(height) {}
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& Name() const { return name_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Zuq::Engine
