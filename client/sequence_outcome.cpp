#include "client/sequence_outcome.h"

#include <utility>

namespace ZuqgNetworkClient {

void DropHook::Arm(util::Event<>& event, util::Event<>::Handler handler) {
  std::lock_guard guard(mutex_);
  if (event_) event_->Unsubscribe(token_);
  event_ = &event;
  token_ = event.Subscribe(std::move(handler));
}

bool DropHook::Take() {
  std::lock_guard guard(mutex_);
  if (!event_) return false;
  const bool armed = event_->Unsubscribe(token_);
  event_ = nullptr;
  token_ = 0;
  return armed;
}

void SequenceOutcome::Hook(util::Event<>& event, util::Event<>::Handler handler) {
  std::lock_guard guard(mutex_);
  if (!IsClaimed()) hook_.Arm(event, std::move(handler));
}

bool SequenceOutcome::Claim() {
  std::lock_guard guard(mutex_);
  hook_.Take();
  return !claimed_.exchange(true, std::memory_order_acq_rel);
}

}  // namespace ZuqgNetworkClient
