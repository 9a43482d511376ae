#include "client/sequence_outcome.h"

#include <utility>

namespace ZuqgNetworkClient {

void SequenceOutcome::Hook(util::Event<>& event, util::Event<>::Handler handler) {
  std::lock_guard guard(_mutex);
  if (IsClaimed()) return;
  if (_event) _event->Unsubscribe(_token);
  _event = &event;
  _token = event.Subscribe(std::move(handler));
}

void SequenceOutcome::Unhook() {
  std::lock_guard guard(_mutex);
  if (_event) _event->Unsubscribe(_token);
  _event = nullptr;
  _token = 0;
}

bool SequenceOutcome::Claim() {
  std::lock_guard guard(_mutex);
  if (_event) _event->Unsubscribe(_token);
  _event = nullptr;
  _token = 0;
  return !_claimed.exchange(true, std::memory_order_acq_rel);
}

}  // namespace ZuqgNetworkClient
