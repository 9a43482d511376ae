#pragma once

// A world for driving this layer's windows in tests: a fake clock (the world's own), scripted
// input through the built-in map, the event system, the window manager and control input on one
// kept object, the catalogue with this layer's windows, in-memory string tables (locales "ja" and
// "en", "en" selected), a user-facts stub as the world's signed-in user, and the application
// record that notes opened pages and the quit request.

#include <any>
#include <map>
#include <string>
#include <string_view>

#include "engine/application.h"
#include "engine/assets/asset_catalog.h"
#include "engine/input/input_components.h"
#include "engine/input/scripted_input.h"
#include "engine/localization/localization.h"
#include "engine/routine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/testing/ui_driver.h"
#include "engine/world.h"
#include "foundation/constants/user_facts.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/ui/ui_layer.h"
#include "menus/kit/menu_window.h"

namespace Menus::Testing {

struct UserFactsStub : Util::IUserFacts {
  bool administrator = false;
  bool guest = false;

  bool IsAdministrator() const override { return administrator; }
  bool HasLinkedTitle(int) const override { return false; }
  bool HasGrantedOrvex2023Badge() const override { return false; }
  bool IsGuest() const { return guest; }
};

// Runs `routine` to its end, then sets `ended`.
inline Zuq::Engine::Routine Awaiting(Zuq::Engine::Routine routine, bool& ended) {
  co_await std::move(routine);
  ended = true;
}

class MenusWorld {
 public:
  MenusWorld();

  Zuq::Engine::World world;
  Zuq::Engine::ScriptedInputSource& input;
  Zuq::Engine::SceneObject& ui;
  Zuq::Engine::UiInputModule& module;
  Zuq::Engine::EventSystem& events;
  Util::UiLayerManager& layers;
  Util::ControlInputManager& control;
  Zuq::Engine::AssetCatalog& catalog;
  Zuq::Engine::Testing::UiDriver driver{world};
  UserFactsStub& userFacts;

  Zuq::Engine::Application& App() { return Zuq::Engine::Application::Of(world); }
  Zuq::Engine::Localization& Texts() { return Zuq::Engine::Localization::Of(world); }
  void AddTable(std::string_view locale, std::string_view table,
                std::map<std::string, std::string, std::less<>> entries) {
    Texts().AddTable(locale, table, std::move(entries));
  }

  // Opens the window, steps until the opening ends, then two frames more: the window's control
  // mode answers from the end of its first frame, and a window that got the focus ignores its
  // submit and cancel actions in that frame. None when it did not open.
  template <class T>
  T* OpenAndSettle(std::string name, std::any argument = {}, bool lock = true) {
    auto opened = OpenMenu<T>(std::move(name), std::move(argument), lock);
    if (!world.StepUntil([&] { return opened.IsComplete(); }, 30)) return nullptr;
    Zuq::Engine::Ref<T> window = opened.Result();
    if (window) world.StepFrames(2);
    return window.Get();
  }

  // How many windows of kind T are loaded.
  template <class T>
  std::size_t Count() {
    return world.FindObjectsOfType<T>(true).size();
  }
};

}  // namespace Menus::Testing
