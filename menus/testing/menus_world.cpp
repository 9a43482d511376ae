#include "menus/testing/menus_world.h"

#include <memory>

#include "foundation/input/additional_input_initializer.h"

namespace Menus::Testing {

namespace {
Zuq::Engine::ScriptedInputSource& InstallInput(Zuq::Engine::World& world) {
  auto& system = Zuq::Engine::InputSystem::Install(
      world, std::make_unique<Zuq::Engine::ScriptedInputSource>());
  system.Mapper().Configure(Util::DefaultInputMap());
  return dynamic_cast<Zuq::Engine::ScriptedInputSource&>(system.Source());
}
}  // namespace

// The window manager before the control input, so it sees a pointer press before a UI key of
// the same frame switches the control input to cursor mode.
MenusWorld::MenusWorld()
    : input(InstallInput(world)),
      ui(world.CreateObject("UI")),
      module(ui.AddComponent<Zuq::Engine::UiInputModule>()),
      events(ui.AddComponent<Zuq::Engine::EventSystem>()),
      layers(ui.AddComponent<Util::UiLayerManager>()),
      control(ui.AddComponent<Util::ControlInputManager>()),
      catalog(Zuq::Engine::AssetCatalog::Of(world)),
      userFacts(static_cast<UserFactsStub&>(
          world.SetService<Util::IUserFacts>(std::make_unique<UserFactsStub>()))) {
  RegisterMenuWindows(catalog);
  Texts().AddLocale({"ja", "Japanese"});
  Texts().AddLocale({"en", "English"});
  Texts().SelectLocale("en");
  world.Step();
}

}  // namespace Menus::Testing
