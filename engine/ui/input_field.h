#pragma once

// A text entry widget. A click (or a submit while selected) activates it; while active, typed
// text is added at the end, Return ends the edit (a multi-line field takes it as a line break)
// and Escape puts back the text it had when the edit began and ends the edit. Ending the edit
// raises onEndEdit once with the text.

#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/ui/selectable.h"

namespace Zuq::Engine {

class InputField : public Selectable {
 public:
  enum class LineType { SingleLine, MultiLineNewline };

  LineType lineType = LineType::SingleLine;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& Text() const { return text_; }
  // Raises onValueChanged when the text changes.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text) { text_ = std::move(text); }

  bool IsFocused() const { return focused_; }
  // Starts editing; the first activation creates the caret child "<name> Input Caret".
  void Activate();
  // Ends editing and raises onEndEdit; nothing when not editing.
  void Deactivate();
  // Adds typed or pasted text while editing (nothing otherwise). A single-line field drops line
  // breaks; a multi-line field keeps them.
  void Type(std::string_view typed);
  // The Return and Escape keys while editing (nothing otherwise).
  void PressReturn();
  void PressEscape();

  void OnPointerClick() override { Activate(); }
  void OnSubmit() override;

 protected:
  // A field that goes away while editing ends its edit.
  void OnDisabled() override {
    Selectable::OnDisabled();
    Deactivate();
  }

 private:
  std::string text_;
  std::string textAtActivation_;
  bool focused_ = false;
};

}  // namespace Zuq::Engine
