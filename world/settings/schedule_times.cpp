/*
 * Turns the texts of scheduled events into due times and repeat marks, and reads the server clock
 * they are compared with. The JSON reader only stores the strings; Apply interprets them later,
 * one event at a time, each call receiving the base the previous one returned. A malformed or
 * out-of-range value throws, which rejects the whole record.
 */
#include "world/settings/schedule_times.h"

#include <stdexcept>

#include "client/network_client.h"
#include "foundation/core/scene_hooks.h"
#include "world/settings/settings_record.h"

namespace Scenes::Field {

using Zuq::Engine::DateTimeOffset;
using Zuq::Engine::TimeSpan;

void from_json(const nlohmann::json& json, ScheduledEvent& event) {
  SettingsJson::Read(json, "time", event.time);
  SettingsJson::Read(json, "timeOffset", event.timeOffset);
  SettingsJson::Read(json, "repeatControl", event.repeatControl);
}

Util::IScheduled::RepeatControlEnum ScheduleTimes::ParseRepeatControl(const std::string& text) {
  if (text == "Anchor") return Util::IScheduled::RepeatControlEnum::Anchor;
  if (text == "GoBack") return Util::IScheduled::RepeatControlEnum::GoBack;
  return Util::IScheduled::RepeatControlEnum::Nop;
}

DateTimeOffset ScheduleTimes::Apply(ScheduledEvent& event, DateTimeOffset base) {
  // TryParse writes into `base`, so an absolute time replaces it for this event and for those
  // after it; an empty text keeps the base passed in.
  if (!event.time.empty() && !DateTimeOffset::TryParse(event.time, base)) {
    throw std::invalid_argument("\"time\" is not a date and time with its offset: \"" + event.time +
                                "\"");
  }
  // The offset moves only `due`. With 02:00 and "00:01" the event is due at 02:01, yet 02:00 is
  // returned for the next one.
  DateTimeOffset due = base;
  if (!event.timeOffset.empty()) {
    TimeSpan offset;
    if (!TimeSpan::TryParse(event.timeOffset, offset)) {
      throw std::invalid_argument("\"timeOffset\" is not a time span: \"" + event.timeOffset +
                                  "\"");
    }
    // Compared before adding: a span may be far larger than the calendar.
    if (offset.ticks > DateTimeOffset::kMaxUtcTicks - base.utcTicks ||
        offset.ticks < DateTimeOffset::kMinUtcTicks - base.utcTicks) {
      throw std::out_of_range("\"timeOffset\" \"" + event.timeOffset +
                              "\" moves the event outside the calendar");
    }
    due = base + offset;
  }
  event.scheduledTime_ = due;
  event.repeatControl_ = ParseRepeatControl(event.repeatControl);
  return base;
}

std::optional<DateTimeOffset> NetworkNow(Zuq::Engine::World& world) {
  auto* source = Util::FindHook<Util::IConnectionSource>(world);
  ZuqgNetworkClient::NetworkClient* client = source ? source->Client() : nullptr;
  if (!client || !client->NetworkClock()) return std::nullopt;
  const auto now = client->NetworkClock()->Current();
  // The count is added unconverted, so the network clock has to count in ticks from the Unix
  // epoch.
  return DateTimeOffset::FromUtcTicks(Zuq::Engine::kUnixEpochTicks +
                                      now.time_since_epoch().count());
}

}  // namespace Scenes::Field
