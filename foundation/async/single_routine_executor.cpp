/*
 * Wraps a routine in one that raises a shared flag in its first step and lowers it when its frame
 * goes; starts are refused while the flag is up.
 */
#include "foundation/async/single_routine_executor.h"

#include <utility>

namespace Util::RoutineExecution {

namespace {

Zuq::Engine::Routine Gate(std::shared_ptr<bool> isExecuting, Zuq::Engine::Routine routine) {
  *isExecuting = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{*isExecuting};
  co_await std::move(routine);
}

}  // namespace

bool SingleRoutineExecutor::TryStart(Zuq::Engine::Routine routine, DisposableRoutine& handle) {
  handle = DisposableRoutine{};
  if (*isExecuting_) return false;
  DisposableRoutine started(Gate(isExecuting_, std::move(routine)));
  started.StartOnSharedHost();
  if (!started.WasStarted()) return false;
  disposableRoutine_ = started;
  handle = started;
  return true;
}

void SingleRoutineExecutor::Stop() {
  // The member is emptied before the stop, so a start made while the routine unwinds is not wiped
  // afterwards.
  std::exchange(disposableRoutine_, DisposableRoutine{}).Stop();
}

}  // namespace Util::RoutineExecution
