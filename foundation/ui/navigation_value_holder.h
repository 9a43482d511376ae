#pragma once

// The navigation a selectable takes in cursor mode. A window entering cursor mode gives each of
// its tagged selectables the navigation of the holder on its object (automatic without one);
// the holder itself applies it when it is enabled: its own navigation in cursor mode, none
// otherwise. None of these wrap around.

#include "engine/component.h"
#include "engine/ui/selectable.h"

namespace Util {

class INavigationValueHolder {
 public:
  virtual ~INavigationValueHolder() = default;
  virtual Zuq::Engine::Navigation Navigation() const = 0;
};

class NavigationValueHolder : public Zuq::Engine::Component, public INavigationValueHolder {
 public:
  static constexpr Zuq::Engine::Navigation NavigationNone{Zuq::Engine::NavigationMode::None};
  static constexpr Zuq::Engine::Navigation NavigationVertical{
      Zuq::Engine::NavigationMode::Vertical};
  static constexpr Zuq::Engine::Navigation NavigationHorizontal{
      Zuq::Engine::NavigationMode::Horizontal};
  static constexpr Zuq::Engine::Navigation NavigationAutomatic{
      Zuq::Engine::NavigationMode::Automatic};

 protected:
  void OnEnabled() override;
};

// The vertical form, for the option selectors of the settings windows.
class NavigationValueHolderVertical : public NavigationValueHolder {
 public:
  Zuq::Engine::Navigation Navigation() const override { return NavigationVertical; }
};

}  // namespace Util
