#pragma once

// The input library's components: the UI event system's input module and the initializer that
// installs the world's input and configures its map.

#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace Zuq::Engine {

class RawInput;

// Lets pointer events reach the UI: the UI event system reads the pointer through it, and each
// kind of pointer only while its flag allows it.
class UiInputModule : public Component {
 public:
  bool allowMouseInput = true;
  bool allowTouchInput = true;

  // The primary pointer (mouse button 0 or the first finger) went down, is held, or where it is.
  // Without an allowed pointer, or without the world's input, nothing is down or held.
  bool PrimaryPointerDown() const;
  bool PrimaryPointerHeld() const;
  Vec2 PointerPosition() const;

 private:
  const RawInput* Raw() const;
};

// Installs the world's input at wake and configures its map from the given JSON document (see
// engine/input/input_mapper.h), unless the map already has players: one initializer configures
// a world. A document the mapper refuses fails the wake with the mapper's message.
class InputInitializer : public Component {
 public:
  InputInitializer() = default;
  explicit InputInitializer(std::string configuration) : configuration_(std::move(configuration)) {}

 protected:
  void OnWake() override;

 private:
  std::string configuration_;
};

}  // namespace Zuq::Engine
