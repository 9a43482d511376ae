/*
 * Starts and stops routines through handles whose copies share one state, so stopping any copy
 * stops the routine for all. The start calls of DisposableRoutine meet in StartOn, which moves the
 * routine out of that state to the executor. Stop then works through the scheduler handle kept
 * there.
 */
#include "foundation/async/disposable_routine.h"

#include <stdexcept>
#include <utility>

namespace Util::RoutineExecution {

using Zuq::Engine::Component;
using Zuq::Engine::Routine;
using Zuq::Engine::RoutineHandle;

DisposableRoutine::DisposableRoutine(Routine routine) : state_(std::make_shared<State>()) {
  state_->routine = std::move(routine);
}

void DisposableRoutine::Start(Component& executor) {
  StartOn(&executor);
}

DisposableRoutine DisposableRoutine::Start(Routine routine) {
  DisposableRoutine disposable(std::move(routine));
  disposable.StartOnSharedHost();
  return disposable;
}

void DisposableRoutine::StartOnSharedHost() {
  StartOn(StaticRoutineExecutor::Singleton());
}

void DisposableRoutine::StartOn(Component* executor) {
  if (!state_) throw std::logic_error("an empty DisposableRoutine cannot start");
  // The flag is set before anything else can fail, so the handle counts as used even when there is
  // no executor and the routine is dropped.
  if (std::exchange(state_->started, true)) {
    throw std::logic_error("a DisposableRoutine starts once");
  }
  Routine routine = std::move(state_->routine);
  if (!executor) return;  // dropped unrun
  state_->world = &executor->world();
  state_->handle = executor->StartRoutine(std::move(routine));
}

void DisposableRoutine::Stop() {
  if (!state_) return;
  // Destroys the routine unrun and marks the handle used, so a later Start throws.
  if (!state_->started) {
    state_->started = true;
    state_->routine = {};
    return;
  }
  // A running handle implies the scheduler, and so the world, is still there.
  if (state_->handle.IsRunning()) {
    state_->world->Routines().Stop(state_->handle, Zuq::Engine::StopMode::Dispose);
  }
}

bool DisposableRoutine::IsRunning() const {
  return state_ && state_->handle.IsRunning();
}

bool DisposableRoutine::WasStarted() const {
  return state_ && !(state_->handle == RoutineHandle{});
}

RoutineHandle DisposableRoutine::Handle() const {
  return state_ ? state_->handle : RoutineHandle{};
}

RoutineHandle StaticRoutineExecutor::StartRoutine(Routine routine) {
  StaticRoutineExecutor* host = Singleton();
  if (!host) return {};
  // The qualified name picks the base class's member; unqualified, the call would find this static
  // function and recurse.
  return host->Component::StartRoutine(std::move(routine));
}

void StaticRoutineExecutor::StopRoutine(const RoutineHandle& handle) {
  if (StaticRoutineExecutor* host = Current()) host->Component::StopRoutine(handle);
}

}  // namespace Util::RoutineExecution
