#pragma once

// A UI text widget: the text it shows. Rendering is not modelled; layers above set and read it.

#include <memory>
#include <string>

#include "engine/ui/rect_transform.h"

namespace Zuq::Engine {

// A font a text is drawn in. Nothing is drawn, so a font is its name.
class Font {
 public:
  explicit Font(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// Its preferred size is measured on a fixed-pitch model of the font: a character takes half the
// font size across, a wide one (CJK, kana, full-width forms) the whole font size; a line is the
// font size high.
class Text : public Graphic {
 public:
  float fontSize = 20;
  // None: the default font.
  std::shared_ptr<const Font> font;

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
