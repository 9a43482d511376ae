#pragma once

// Small components of the in-world display that turn state into text: the current server
// (region and area server id), the server-synchronised clock and the name of the area the
// player is in. Main thread only.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "client/custom_clock.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/localization/localized_string.h"
#include "engine/object.h"
#include "engine/time.h"
#include "world/transport/area_id.h"

class ConnectionManager;

namespace ZuqgNetworkClient {
class NetworkClient;
}
namespace Zuq::Engine {
class LocalizeStringEvent;
}
namespace Scenes::Field {
class FieldAreaManager;
}

namespace Scenes {

// The region and the area server id in a localized string of two arguments (0: region, 1: area
// id), shown through the LocalizeStringEvent on the same object. The text changes only while the
// player is on a normal area server; an event area's server leaves the last text.
class CurrentServerStatus : public Zuq::Engine::Component {
 public:
  Zuq::Engine::LocalizedString localizedString;

  void Refresh();

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  Zuq::Engine::Ref<ConnectionManager> connectionManager_;
  Zuq::Engine::Event<>::Token connectedToken_ = 0;
  Zuq::Engine::Event<>::Token areaServerChangedToken_ = 0;
};

// The server clock's time at a fixed offset, raised each frame through onUpdate once the network
// client has a clock (from the first sign-in on).
class NetworkClockSetter : public Zuq::Engine::Component {
 public:
  // Minutes east of UTC.
  std::int32_t offset = 0;
  Zuq::Engine::Event<const std::string&> onUpdate;

  // The same instant at `offset`, culture-neutral: "yyyy/MM/dd HH:mm:ss +hh:mm".
  static std::string Format(ZuqgNetworkClient::CustomClock::TimePoint utc,
                            std::chrono::minutes offset);

 protected:
  void OnWake() override;
  void OnFrame() override;

 private:
  Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient> networkClient_;
  std::chrono::minutes offset_{0};
};

// The name of the area the field area manager last reported, from a table of names by area id;
// an area without an entry leaves the last name. The manager must be awake before this wakes.
class AreaNameSetter : public Zuq::Engine::Component {
 public:
  struct Entry {
    Field::AreaId areaId = Field::AreaId::NoChange;
    Zuq::Engine::LocalizedString areaName;
  };

  Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent> localizeStringEvent;
  std::vector<Entry> areaNames;

 protected:
  void OnWake() override;
  void OnDestroyed() override;

 private:
  void OnAreaChanged(Field::AreaId areaId);

  Zuq::Engine::Ref<Field::FieldAreaManager> fieldAreaManager_;
  std::uint64_t areaChangedToken_ = 0;
};

}  // namespace Scenes
