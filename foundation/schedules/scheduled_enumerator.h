#pragma once

// Timetables of event areas: a time-ordered list of scheduled events in which an `Anchor` marks
// the start of a block and a later `GoBack` sends the walk back to it, shifted by whole periods
// (GoBack's time minus the anchor's), so a fixed list describes an endless cycle. Each frame the
// caller sets the current time and takes every event that has fallen due since:
//
//   timetable.SetCurrentTime(now);
//   while (timetable.Advance()) Handle(*timetable.Current(), timetable.CurrentScheduledTime());
//
// Times are compared by their instant; repetitions are counted in whole ticks. Missed
// repetitions are skipped, not replayed. A GoBack that is not after its anchor (a period of zero
// or less would repeat the block for ever within one frame) is yielded once, with one warning,
// and ends the walk.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/time.h"
#include "engine/world.h"

namespace Util {

// A scheduled event of the area settings.
class IScheduled {
 public:
  enum class RepeatControlEnum { Nop = 0, Anchor = 1, GoBack = 2 };

  virtual ~IScheduled() = default;
  // When the event is due in the first pass.
  virtual Zuq::Engine::DateTimeOffset Time() const = 0;
  virtual RepeatControlEnum RepeatControl() const = 0;
};

// T is a value implementing IScheduled, or a pointer (plain or shared) to one.
template <class T>
class ScheduledEnumerator {
 public:
  explicit ScheduledEnumerator(std::vector<T> list) : list_(std::move(list)) {}

  void SetCurrentTime(Zuq::Engine::DateTimeOffset time) { currentTime_ = time; }

  // Yields the next event due by the current time; false when none is (for ever, once the walk
  // has ended).
  bool Advance() {
    if (nextIndex_ >= list_.size()) return false;
    const IScheduled& e = Of(list_[nextIndex_]);
    if (e.Time() + currentRepeatOffset_ > currentTime_) return false;
    current_ = nextIndex_;
    switch (e.RepeatControl()) {
      case IScheduled::RepeatControlEnum::Anchor:
        anchoredIndex_ = nextIndex_;
        break;
      case IScheduled::RepeatControlEnum::GoBack: {
        Zuq::Engine::TimeSpan period = e.Time() - Of(list_[anchoredIndex_]).Time();
        if (period.ticks <= 0) {
          WarnNoPeriod(period);
          currentRepeatOffset_ = nextRepeatOffset_;
          nextIndex_ = list_.size();
          return true;
        }
        Zuq::Engine::TimeSpan late = (currentTime_ - e.Time()) - currentRepeatOffset_;
        std::int64_t periods = late.ticks / period.ticks;
        currentRepeatOffset_ += Zuq::Engine::TimeSpan{periods * period.ticks};
        nextRepeatOffset_ = currentRepeatOffset_ + period;
        nextIndex_ = anchoredIndex_;
        return true;
      }
      case IScheduled::RepeatControlEnum::Nop:
        break;
    }
    currentRepeatOffset_ = nextRepeatOffset_;
    ++nextIndex_;
    return true;
  }

  // The event most recently yielded, or none.
  const T* Current() const { return current_ ? &list_[*current_] : nullptr; }
  // The instant at which the yielded occurrence was due; std::logic_error before any.
  Zuq::Engine::DateTimeOffset CurrentScheduledTime() const {
    if (!current_) throw std::logic_error("no scheduled event has been yielded");
    return Of(list_[*current_]).Time() + currentRepeatOffset_;
  }

  void Reset() {
    nextIndex_ = 0;
    current_.reset();
    anchoredIndex_ = 0;
    currentRepeatOffset_ = {};
    nextRepeatOffset_ = {};
  }
  // Not supported: callers never dispose a timetable.
  void Dispose() { throw std::logic_error("ScheduledEnumerator.Dispose is not implemented"); }

 private:
  static const IScheduled& Of(const T& t) {
    if constexpr (std::is_base_of_v<IScheduled, T>) {
      return t;
    } else {
      return *t;
    }
  }

  void WarnNoPeriod(Zuq::Engine::TimeSpan period) const {
    auto* world = Zuq::Engine::World::CurrentOrNull();
    if (!world) return;
    world->Log().Warning("ScheduledEnumerator: the GoBack at " + std::to_string(nextIndex_) +
                         " is not after its Anchor at " + std::to_string(anchoredIndex_) +
                         " (period " + std::to_string(period.TotalSeconds()) +
                         " s); the timetable ends here");
  }

  std::vector<T> list_;
  std::size_t nextIndex_ = 0;
  std::optional<std::size_t> current_;
  Zuq::Engine::DateTimeOffset currentTime_{};
  std::size_t anchoredIndex_ = 0;
  Zuq::Engine::TimeSpan currentRepeatOffset_{};
  Zuq::Engine::TimeSpan nextRepeatOffset_{};
};

namespace ScheduledEnumeratorExtensions {

// A new walk over `list`, at its start.
template <class T>
ScheduledEnumerator<T> GetScheduledEnumerator(std::vector<T> list) {
  return ScheduledEnumerator<T>(std::move(list));
}

}  // namespace ScheduledEnumeratorExtensions

}  // namespace Util
