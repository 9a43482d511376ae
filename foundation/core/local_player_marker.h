#pragma once

// Marks the scene object of the local player's character. The character layer's local player
// component implements it, so foundation code can tell whether an object sits under the local
// player (GetComponentInParent<ILocalPlayerMarker>) or find it among the loaded objects
// (FindFirstObjectOfType<ILocalPlayerMarker>) without depending on the layers above.

namespace Util {

class ILocalPlayerMarker {
 public:
  virtual ~ILocalPlayerMarker() = default;
};

}  // namespace Util
