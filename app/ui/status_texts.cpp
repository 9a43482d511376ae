/*
 * Turns connection, clock and area state into display text. The server status and the area name
 * are driven by events: each component subscribes to its manager when it starts and unsubscribes
 * when it is destroyed. The clock is polled instead, formatting the network client's time on each
 * frame once there is one.
 */
#include "app/ui/status_texts.h"

#include <cstdio>
#include <cstdlib>

#include "client/network_client.h"
#include "engine/localization/localize_string_event.h"
#include "engine/scene_object.h"
#include "startup/connect/connection_manager.h"
#include "world/transport/field_area_manager.h"

namespace Scenes {

// ---- CurrentServerStatus ----

void CurrentServerStatus::OnFirstFrame() {
  ConnectionManager* manager = ConnectionManager::Current();
  connectionManager_ = Zuq::Engine::Ref<ConnectionManager>(manager);
  if (auto* localizer = sceneObject().GetComponent<Zuq::Engine::LocalizeStringEvent>()) {
    localizer->SetStringReference(localizedString);
  }
  // Run once by hand, since the connection may have been made before the subscriptions below
  // exist.
  Refresh();
  if (!manager) return;
  connectedToken_ =
      manager->onConnected.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this), [this] { Refresh(); });
  areaServerChangedToken_ = manager->onAreaServerChanged.Add(
      Zuq::Engine::Ref<Zuq::Engine::Object>(this), [this] { Refresh(); });
}

void CurrentServerStatus::Refresh() {
  ConnectionManager* manager = connectionManager_.Get();
  if (!manager) return;
  const auto& user = manager->UserInformation();
  const auto& area = manager->CurrentAreaServerInfo();
  // Any missing piece leaves the shown text alone; the next connected or area server event tries
  // again.
  if (!user || user->Server().Region.empty() || !area) return;
  if (area->AreaType != ConnectionManager::AreaTypeEnum::NormalArea) return;
  localizedString.SetArguments({user->Server().Region, area->AreaId});
  localizedString.RefreshString();
}

// The callbacks capture `this`, so they are taken off the manager here, if it still exists.
void CurrentServerStatus::OnDestroyed() {
  if (ConnectionManager* manager = connectionManager_.Get()) {
    manager->onConnected.Remove(connectedToken_);
    manager->onAreaServerChanged.Remove(areaServerChangedToken_);
  }
}

// ---- NetworkClockSetter ----

std::string NetworkClockSetter::Format(ZuqgNetworkClient::CustomClock::TimePoint utc,
                                       std::chrono::minutes offset) {
  using namespace std::chrono;
  // The offset is added before the split into day and time, so the date rolls with it: 02:00 on 1
  // January at -330 minutes is 20:30 on 31 December. Flooring, unlike truncation, also holds for
  // instants before 1970.
  const auto local = floor<seconds>(utc + offset);
  const auto day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss time{local - day};
  const long long offsetMinutes = offset.count();
  // The sign is printed apart from the digits: -330 gives '-', 330 / 60 = 5 and 330 % 60 = 30, so
  // "-05:30". Dividing the signed value would put a minus on the minutes too, and lose it from the
  // hours at -30.
  const long long magnitude = std::llabs(offsetMinutes);
  char text[96];
  std::snprintf(text, sizeof text, "%04d/%02u/%02u %02lld:%02lld:%02lld %c%02lld:%02lld",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long long>(time.hours().count()),
                static_cast<long long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()), offsetMinutes < 0 ? '-' : '+',
                magnitude / 60, magnitude % 60);
  return text;
}

void NetworkClockSetter::OnWake() {
  // Read once on waking; later changes to `offset` do not reach the text.
  offset_ = std::chrono::minutes(offset);
}

void NetworkClockSetter::OnFrame() {
  // The manager or its client may not exist yet, so the lookup is repeated each frame until it
  // succeeds.
  if (!networkClient_) {
    ConnectionManager* manager = ConnectionManager::Current();
    if (!manager || !manager->NetworkClient()) return;
    networkClient_ = Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient>(manager->NetworkClient());
  }
  const auto& clock = networkClient_->NetworkClock();
  if (!clock) return;
  onUpdate.Raise(Format(clock->Current(), offset_));
}

// ---- AreaNameSetter ----

void AreaNameSetter::OnWake() {
  Field::FieldAreaManager* manager = Field::FieldAreaManager::Current();
  if (!manager) {
    world().Log().Warning("AreaNameSetter: FieldAreaManager がありません");
    return;
  }
  fieldAreaManager_ = Zuq::Engine::Ref<Field::FieldAreaManager>(manager);
  areaChangedToken_ =
      manager->AddOnAreaChanged([this](Field::AreaId areaId) { OnAreaChanged(areaId); });
}

void AreaNameSetter::OnAreaChanged(Field::AreaId areaId) {
  // The first entry with the id wins if the table holds duplicates.
  for (const Entry& entry : areaNames) {
    if (entry.areaId != areaId) continue;
    if (auto* localizer = localizeStringEvent.Get()) localizer->SetStringReference(entry.areaName);
    return;
  }
}

void AreaNameSetter::OnDestroyed() {
  if (Field::FieldAreaManager* manager = fieldAreaManager_.Get()) {
    manager->RemoveOnAreaChanged(areaChangedToken_);
  }
}

}  // namespace Scenes
