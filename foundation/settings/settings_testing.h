#pragma once

// What the settings tests share: a connection source standing in for the connection manager,
// and a host settings asset built from a small document.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/network_client.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/core/scene_hooks.h"
#include "foundation/settings/host_settings.h"

namespace Util::Testing {

class FakeConnectionSource : public Zuq::Engine::Component, public IConnectionSource {
 public:
  ZuqgNetworkClient::NetworkClient* client = nullptr;
  std::optional<std::string> token;
  std::optional<bool> administrator;

  ZuqgNetworkClient::NetworkClient* Client() const override { return client; }
  std::optional<std::string> KavuToken() const override { return token; }
  std::optional<bool> IsAdministrator() const override { return administrator; }
  bool SetAdministrator(bool value) override {
    if (!administrator) return false;
    administrator = value;
    return true;
  }
};

// A component that only hosts routines.
class RoutineHost : public Zuq::Engine::Component {};

// A component woken only after `configure` has set its fields (an indexed component registers
// under the id it has when it wakes).
template <class T, class F>
T& AddConfigured(Zuq::Engine::World& world, std::string name, F configure) {
  Zuq::Engine::SceneObject& object = world.CreateObject(std::move(name));
  object.SetActive(false);
  T& component = object.AddComponent<T>();
  configure(component);
  object.SetActive(true);
  return component;
}

// A profile with account hosts "acc.test", "web.test" and "view.test", resource host
// "res.test" and a TLS game server "game.test":12340, plus what `extra` adds or replaces.
inline nlohmann::json HostDocument(const nlohmann::json& extra = nlohmann::json::object()) {
  nlohmann::json doc = {{"entries",
                         {{{"name", "test"},
                           {"overridableSettings",
                            {{"accountServerHostApi", "acc.test"},
                             {"accountServerHostBrowser", "web.test"},
                             {"accountServerHostWebView", "view.test"},
                             {"gameServerHost",
                              {{"address", "game.test"},
                               {"port", 12340},
                               {"useSsl", true},
                               {"defaultAreaId", -1},
                               {"hostDomainFormat", ""}}},
                             {"resourceHost", "res.test"}}}}}}};
  for (auto& [key, value] : extra.items()) doc[key] = value;
  return doc;
}

}  // namespace Util::Testing
