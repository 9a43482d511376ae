#include "client/sequence_outcome.h"

#include <utility>

namespace ZuqgNetworkClient {

void DropHook::Arm(util::Event<>& event, util::Event<>::Handler handler) {
  std::lock_guard guard(_mutex);
  if (_event) _event->Unsubscribe(_token);
  _event = &event;
  _token = event.Subscribe(std::move(handler));
}

bool DropHook::Take() {
  std::lock_guard guard(_mutex);
  if (!_event) return false;
  const bool armed = _event->Unsubscribe(_token);
  _event = nullptr;
  _token = 0;
  return armed;
}

void SequenceOutcome::Hook(util::Event<>& event, util::Event<>::Handler handler) {
  std::lock_guard guard(_mutex);
  if (!IsClaimed()) _hook.Arm(event, std::move(handler));
}

bool SequenceOutcome::Claim() {
  std::lock_guard guard(_mutex);
  _hook.Take();
  return !_claimed.exchange(true, std::memory_order_acq_rel);
}

}  // namespace ZuqgNetworkClient
