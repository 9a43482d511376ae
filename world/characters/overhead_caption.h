#pragma once

// The caption above a character's head: for now its text and the administrator flag that picks
// its colour; the billboard, the click and the box sizing come with the avatars.

#include <string>

#include "engine/component.h"

namespace Scenes::Character::Common {

class OverheadCaption : public Zuq::Engine::Component {
 public:
  const std::string& Text() const { return text_; }
  void Text(std::string text) { text_ = std::move(text); }
  bool IsAdministrator() const { return isAdministrator_; }
  void IsAdministrator(bool value) { isAdministrator_ = value; }

 private:
  std::string text_;
  bool isAdministrator_ = false;
};

}  // namespace Scenes::Character::Common
