#pragma once

// A UI text widget: the text it shows. Rendering is not modelled; layers above set and read it.

#include <string>

#include "engine/ui/rect_transform.h"

namespace Zuq::Engine {

// Its preferred size is measured on a fixed-pitch model of the font: a character takes half the
// font size across, a wide one (CJK, kana, full-width forms) the whole font size; a line is the
// font size high.
class Text : public Graphic {
 public:
  float fontSize = 20;

  // Lower case: a member named Text would be the constructor.
  // NOLINTNEXTLINE(readability-identifier-naming)
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  // The width of its widest line and the height of its lines, in pixels.
  float PreferredWidth() const;
  float PreferredHeight() const;

 private:
  std::string text_;
};

}  // namespace Zuq::Engine
