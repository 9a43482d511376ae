#pragma once

// A UI text widget: the text it shows. Rendering is not modelled; layers above set and read it.

#include <string>

#include "engine/ui/rect_transform.h"

namespace Zuq::Engine {

class Text : public Graphic {
 public:
  // Lower case: a member named Text would be the constructor.
  // NOLINTNEXTLINE(readability-identifier-naming)
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace Zuq::Engine
