#pragma once

// A named place of an area where the transport puts the local player: registered under its id,
// it places the player at a random point within `range` of it on the ground plane, facing its
// forward direction, and tells the camera. Its renderer, if it has one, shows only when
// `isVisible` is set.

#include <string>

#include "foundation/core/indexed_component.h"

namespace Scenes::Field {

class PositionMarker : public Util::IndexedComponent<PositionMarker> {
 public:
  // Scene values.
  std::string id;
  bool isVisible = false;
  float range = 1;

  std::string Id() const override { return id; }
  float Range() const { return range; }
  void Range(float value) { range = value; }

  // Replaces the id and registers the marker under the new one.
  void SetId(std::string newId);

  // Looks the marker up by id; when there is one, Transport on it and true, else false.
  static bool TransportTo(const std::string& markerId);
  // Places the local player here (nothing without one) and tells the camera manager.
  void Transport();

 protected:
  void OnFirstFrame() override;
};

}  // namespace Scenes::Field
