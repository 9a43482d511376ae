#pragma once

#include <atomic>
#include <mutex>

#include "client/util/event.h"

namespace ZuqgNetworkClient {

// A handler hooked to one event at a time. Arming again replaces the earlier hook, so one handler
// is hooked per connection however often it is armed; Take unhooks and answers whether the hook
// was armed, so a handler that takes itself first runs once per arming.
class DropHook {
 public:
  DropHook() = default;
  DropHook(const DropHook&) = delete;
  DropHook& operator=(const DropHook&) = delete;
  ~DropHook() { Take(); }

  void Arm(util::Event<>& event, util::Event<>::Handler handler);
  bool Take();

 private:
  std::mutex mutex_;  // guards both fields; never held while a handler runs
  util::Event<>* event_ = nullptr;
  util::Event<>::Token token_ = 0;
};

// What every connection sequence shares: its drop handler, hooked to the session's OnDisconnected
// while the attempt waits on that connection, and a finish that happens at most once although
// the answer, the loss of the connection and a time-out found by the poll may race on two
// threads.
class SequenceOutcome {
 public:
  // Does nothing once the outcome is claimed.
  void Hook(util::Event<>& event, util::Event<>::Handler handler);

  // Unhooks, then answers true exactly once: that caller delivers the outcome.
  bool Claim();
  bool IsClaimed() const { return claimed_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;  // orders Hook against Claim
  DropHook hook_;
  std::atomic<bool> claimed_{false};
};

}  // namespace ZuqgNetworkClient
