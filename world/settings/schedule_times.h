#pragma once

// Scheduled events of the area settings and their walk against the server clock.
//
// Each event of a schedule may name an absolute "time" (ISO 8601 with its offset) and a
// "timeOffset" (a time span); its due time is the last absolute time read so far, plus its own
// offset. Offsets always count from that last absolute time, never from the previous event; an
// event before any absolute time counts from the first instant of the calendar (year 1), so it is
// due at once. "repeatControl" marks the blocks that repeat (`Anchor`, `GoBack`; anything else is
// `Nop`).
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/time.h"
#include "engine/world.h"
#include "foundation/schedules/scheduled_enumerator.h"

namespace Scenes::Field {

// The members every scheduled event of a settings record shares; an area's event derives from it
// and reads them with `from_json(json, static_cast<ScheduledEvent&>(event))`.
class ScheduledEvent : public Util::IScheduled {
 public:
  // As read: empty when absent.
  std::string time;
  std::string timeOffset;
  std::string repeatControl;

  // Set by ScheduleTimes::Initialize.
  Zuq::Engine::DateTimeOffset Time() const override { return scheduledTime_; }
  RepeatControlEnum RepeatControl() const override { return repeatControl_; }

 private:
  friend class ScheduleTimes;
  Zuq::Engine::DateTimeOffset scheduledTime_{};
  RepeatControlEnum repeatControl_ = RepeatControlEnum::Nop;
};

void from_json(const nlohmann::json& json, ScheduledEvent& event);

class ScheduleTimes {
 public:
  ScheduleTimes() = delete;

  // The initialize step of a record's schedule: every event's time and repetition mark, in list
  // order. Throws std::invalid_argument for a "time" or "timeOffset" that does not parse, and
  // std::out_of_range for a due time outside the calendar; the record is then a parse failure.
  template <class E>
  static void Initialize(std::vector<E>& events) {
    Zuq::Engine::DateTimeOffset base{};
    for (E& event : events) base = Apply(Of(event), base);
  }

  static Util::IScheduled::RepeatControlEnum ParseRepeatControl(const std::string& text);

 private:
  // Sets the event's time and mark from `base`; returns the base of the next event.
  static Zuq::Engine::DateTimeOffset Apply(ScheduledEvent& event, Zuq::Engine::DateTimeOffset base);

  template <class E>
  static ScheduledEvent& Of(E& event) {
    if constexpr (std::is_base_of_v<ScheduledEvent, E>) {
      return event;
    } else {
      return *event;
    }
  }
};

// The server's current time, as the network clock of the connection's client reads it; none
// while there is no client or no clock yet (before the first login).
std::optional<Zuq::Engine::DateTimeOffset> NetworkNow(Zuq::Engine::World& world);

// The walk of one schedule by an area's director: a new walk for each new record, then each frame
// every event that has fallen due by the network clock, in order. A client that arrives late thus
// takes every past event in its first frame. Nothing is walked without a schedule or without a
// network clock.
template <class E>
class ScheduleWalker {
 public:
  // A walk from the start of `events` (none: no schedule), which `owner` keeps alive.
  template <class Owner>
  void Reset(std::shared_ptr<const Owner> owner, const std::vector<E>* events) {
    enumerator_.reset();
    owner_ = std::move(owner);
    if (!events) return;
    std::vector<const E*> list;
    list.reserve(events->size());
    for (const E& event : *events) list.push_back(&event);
    enumerator_.emplace(std::move(list));
  }
  void Clear() {
    enumerator_.reset();
    owner_.reset();
  }
  bool HasSchedule() const { return enumerator_.has_value(); }

  // Hands each event due by now to `handle(event, dueTime)`; the number handed.
  template <class F>
  int Walk(Zuq::Engine::World& world, F&& handle) {
    if (!enumerator_) return 0;
    std::optional<Zuq::Engine::DateTimeOffset> now = NetworkNow(world);
    if (!now) return 0;
    enumerator_->SetCurrentTime(*now);
    int count = 0;
    while (enumerator_ && enumerator_->Advance()) {
      ++count;
      handle(**enumerator_->Current(), enumerator_->CurrentScheduledTime());
    }
    return count;
  }

 private:
  std::shared_ptr<const void> owner_;
  std::optional<Util::ScheduledEnumerator<const E*>> enumerator_;
};

}  // namespace Scenes::Field
