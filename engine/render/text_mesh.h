#pragma once

// A text drawn in the world (a name above a head, say): its text, its colour, and a preferred size
// on a fixed-pitch model, 0.1 units across per UTF-16 unit of its widest line and 0.2 units high
// per line. The text is always plain: markup such as "<color=red>" is shown as written, never
// interpreted, so a text from another user cannot restyle or hide itself.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "comm/text.h"
#include "engine/component.h"
#include "engine/ui/rect_transform.h"

namespace Zuq::Engine {

class TextMesh : public Component {
 public:
  static constexpr float kUnitWidth = 0.1f;
  static constexpr float kLineHeight = 0.2f;

  Color color;

  // Lower case: a member named Text would clash with the text kinds.
  // NOLINTNEXTLINE(readability-identifier-naming)
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  float PreferredWidth() const {
    std::size_t widest = 0;
    std::string_view rest = text_;
    while (true) {
      std::size_t end = rest.find('\n');
      widest = std::max(widest, Zuq::Comm::ExtensionMethods::Utf16Length(rest.substr(0, end)));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    return kUnitWidth * static_cast<float>(widest);
  }
  float PreferredHeight() const {
    return kLineHeight * static_cast<float>(1 + std::count(text_.begin(), text_.end(), '\n'));
  }

 private:
  std::string text_;
};

}  // namespace Zuq::Engine
