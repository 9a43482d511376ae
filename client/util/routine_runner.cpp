#include "client/util/routine_runner.h"

#include <iterator>
#include <stdexcept>
#include <utility>

namespace ZuqgNetworkClient::util {

RoutineRunner::ContextStack::ContextStack(std::shared_ptr<IEnumerator> routine) {
  if (routine) _stack.push_back(std::move(routine));
}

bool RoutineRunner::ContextStack::Advance() {
  while (!_stack.empty()) {
    const std::shared_ptr<IEnumerator> top = _stack.back();
    if (!top->Advance()) {
      _stack.pop_back();  // finished: its parent goes on in this same step
      continue;
    }
    std::shared_ptr<IEnumerator> yielded = top->Current();
    if (!yielded) break;  // waits for the next step
    _stack.push_back(std::move(yielded));
  }
  return !_stack.empty();
}

void RoutineRunner::ContextStack::Reset() {
  throw std::logic_error("a routine's context stack cannot be reset");
}

void RoutineRunner::Start(std::shared_ptr<IEnumerator> routine) {
  _routines.emplace_back(std::move(routine));
}

void RoutineRunner::Step() {
  for (auto node = _routines.begin(); node != _routines.end();) {
    // The successor is noted first: one appended while the last node runs is not reached.
    const auto next = std::next(node);
    if (!node->Advance()) _routines.erase(node);
    node = next;
  }
}

}  // namespace ZuqgNetworkClient::util
