#pragma once

// A one-at-a-time gate: TryStart runs a routine (on the shared host, under a DisposableRoutine)
// only while no routine of this gate is executing. The gate is taken in the routine's first
// step, so a second TryStart in the same frame is refused, and released by a scope guard,
// whatever way the routine ends: its end, a throw (which is still logged) or a stop.

#include <memory>

#include "engine/routine.h"
#include "foundation/async/disposable_routine.h"

namespace Util::RoutineExecution {

class SingleRoutineExecutor {
 public:
  SingleRoutineExecutor() = default;
  SingleRoutineExecutor(const SingleRoutineExecutor&) = delete;
  SingleRoutineExecutor& operator=(const SingleRoutineExecutor&) = delete;

  // True when the routine was started; `handle` then holds its stop. A refused routine is
  // dropped unrun and `handle` is emptied.
  bool TryStart(Zuq::Engine::Routine routine, DisposableRoutine& handle);
  bool TryStart(Zuq::Engine::Routine routine) {
    DisposableRoutine ignored;
    return TryStart(std::move(routine), ignored);
  }
  // Stops the last started routine, when there is one, and forgets it.
  void Stop();

  bool IsExecuting() const { return *isExecuting_; }

 private:
  // Shared with the gate routine, which may outlive the gate.
  std::shared_ptr<bool> isExecuting_ = std::make_shared<bool>(false);
  DisposableRoutine disposableRoutine_;
};

}  // namespace Util::RoutineExecution
