#include "client/util/routine_runner.h"

#include <iterator>
#include <stdexcept>
#include <utility>

namespace ZuqgNetworkClient::util {

RoutineRunner::ContextStack::ContextStack(std::shared_ptr<IEnumerator> routine) {
  if (routine) stack_.push_back(std::move(routine));
}

bool RoutineRunner::ContextStack::Advance() {
  while (!stack_.empty()) {
    const std::shared_ptr<IEnumerator> top = stack_.back();
    if (!top->Advance()) {
      stack_.pop_back();  // finished: its parent goes on in this same step
      continue;
    }
    std::shared_ptr<IEnumerator> yielded = top->Current();
    if (!yielded) break;  // waits for the next step
    stack_.push_back(std::move(yielded));
  }
  return !stack_.empty();
}

void RoutineRunner::ContextStack::Reset() {
  throw std::logic_error("a routine's context stack cannot be reset");
}

void RoutineRunner::Start(std::shared_ptr<IEnumerator> routine) {
  routines_.emplace_back(std::move(routine));
}

void RoutineRunner::Step() {
  for (auto node = routines_.begin(); node != routines_.end();) {
    // The successor is noted first: one appended while the last node runs is not reached.
    const auto next = std::next(node);
    if (!node->Advance()) routines_.erase(node);
    node = next;
  }
}

}  // namespace ZuqgNetworkClient::util
