#pragma once

// Before its first frame, removes the input library's initializer from its scene object (with
// itself), or the whole scene object: the input it installed stays.

#include <string_view>

#include "engine/component.h"

namespace Util {

class AdditionalInputInitializer : public Zuq::Engine::Component {
 public:
  bool destroyInitializers = true;
  bool destroyObject = false;

 protected:
  void OnFirstFrame() override;
};

// The program's input map: our bindings of the 22 actions in the categories "Default" and "UI"
// with the layouts "Default", "Alternate1", "Alternate2" and "Android"
// (default_input_map.json, built in).
std::string_view DefaultInputMap();

}  // namespace Util
