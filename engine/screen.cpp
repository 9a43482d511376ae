/*
 * Both settings objects come from the given world's statics rather than from globals.
 */
#include "engine/screen.h"

#include "engine/world.h"

namespace Zuq::Engine {

Screen& Screen::Of(World& world) {
  return world.Statics<Screen>();
}
QualitySettings& QualitySettings::Of(World& world) {
  return world.Statics<QualitySettings>();
}

}  // namespace Zuq::Engine
