#pragma once

#include <list>
#include <memory>
#include <vector>

#include "client/util/enumerator.h"

namespace ZuqgNetworkClient::util {

// Runs routines written as enumerators, each with the enumerators it waits on nested inside it,
// one step per Step call. The client component steps it once per frame. Main thread only.
class RoutineRunner {
 public:
  // The routine and the enumerators it is waiting on; the top one is advanced.
  class ContextStack final : public IEnumerator {
   public:
    explicit ContextStack(std::shared_ptr<IEnumerator> routine);

    // Advances the top enumerator: a yielded enumerator is pushed and advanced at once, a
    // finished one is popped and its parent advanced at once; anything else ends the step.
    // True while the stack is not empty.
    bool Advance() override;
    std::shared_ptr<IEnumerator> Current() const override { return nullptr; }
    // Not supported: throws std::logic_error.
    [[noreturn]] void Reset() override;

   private:
    std::vector<std::shared_ptr<IEnumerator>> stack_;
  };

  void Start(std::shared_ptr<IEnumerator> routine);

  // Steps every routine once, in start order, removing the finished ones. A routine started
  // during the Step is stepped in it too, unless it was started while the last one was stepped.
  void Step();

  std::size_t Count() const { return routines_.size(); }

 private:
  std::list<ContextStack> routines_;
};

}  // namespace ZuqgNetworkClient::util
