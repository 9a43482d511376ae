#pragma once

#include <atomic>
#include <mutex>

#include "client/util/event.h"

namespace ZuqgNetworkClient {

// What every connection sequence shares: a drop handler hooked to its session's OnDisconnected
// while the attempt waits on that connection, and a finish that happens at most once although
// the answer, the loss of the connection and a time-out found by the poll may race on two
// threads.
class SequenceOutcome {
 public:
  SequenceOutcome() = default;
  SequenceOutcome(const SequenceOutcome&) = delete;
  SequenceOutcome& operator=(const SequenceOutcome&) = delete;
  ~SequenceOutcome() { Unhook(); }

  // Hooks the handler to the event, replacing an earlier hook of this outcome, so one handler is
  // hooked per connection. Does nothing once the outcome is claimed.
  void Hook(util::Event<>& event, util::Event<>::Handler handler);
  void Unhook();

  // Unhooks, then answers true exactly once: that caller delivers the outcome.
  bool Claim();
  bool IsClaimed() const { return _claimed.load(std::memory_order_acquire); }

 private:
  std::mutex _mutex;  // guards the hook; never held while a handler runs
  util::Event<>* _event = nullptr;
  util::Event<>::Token _token = 0;
  std::atomic<bool> _claimed{false};
};

}  // namespace ZuqgNetworkClient
