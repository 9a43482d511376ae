/*
 * Readies a region through its virtual hook and works out where copies of a room sit. A routine
 * handed back by the hook is wrapped in a second coroutine, whose local guard keeps the connection
 * manager's suspension count raised until the wrapped one is left. The hook and the caller share
 * one future, so a hook that completes it at once starts no coroutine and never touches the count.
 */
#include "world/transport/field_region.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/object.h"
#include "foundation/async/disposable_routine.h"
#include "startup/connect/connection_manager.h"

namespace Scenes::Field {

namespace {

// Holds the connection manager's disconnection handling off for its lifetime.
class DisconnectionHandlingSuspension {
 public:
  explicit DisconnectionHandlingSuspension(ConnectionManager* manager) : manager_(manager) {
    if (manager) manager->SuspendDisconnectionHandling();
  }
  ~DisconnectionHandlingSuspension() {
    // A manager destroyed meanwhile has nothing left to resume.
    if (auto* manager = manager_.Get()) manager->ResumeDisconnectionHandling();
  }
  DisconnectionHandlingSuspension(const DisconnectionHandlingSuspension&) = delete;
  DisconnectionHandlingSuspension& operator=(const DisconnectionHandlingSuspension&) = delete;

 private:
  Zuq::Engine::Ref<ConnectionManager> manager_;
};

// Takes the routine by value so that the coroutine frame owns it across suspensions. The guard
// lives in the same frame, so finishing, throwing or being dropped while suspended all run its
// destructor.
Zuq::Engine::Routine SuspendingDisconnectionHandling(Zuq::Engine::Routine routine) {
  // The current manager only: making one here would start a connection of its own.
  const DisconnectionHandlingSuspension suspension(ConnectionManager::Current());
  co_await std::move(routine);
}

}  // namespace

void StartWithDisconnectionHandlingSuspended(Zuq::Engine::Routine routine) {
  Util::RoutineExecution::StaticRoutineExecutor::StartRoutine(
      SuspendingDisconnectionHandling(std::move(routine)));
}

ContextFuture FieldRegion::EnsureReadyAsFuture(ModelFuture modelFuture) {
  Util::FutureInternal<std::shared_ptr<InstanceContext>> future;
  if (auto routine = EnsureReadyRoutine(future, std::move(modelFuture))) {
    StartWithDisconnectionHandlingSuspended(std::move(*routine));
  }
  return future;
}

std::optional<Zuq::Engine::Routine> FieldRegion::EnsureReadyRoutine(
    Util::FutureInternal<std::shared_ptr<InstanceContext>> contextFuture, ModelFuture) {
  contextFuture.Complete(std::make_shared<InstanceContext>());
  return std::nullopt;
}

Zuq::Engine::Vec3 FieldRegion::GetIsolationOffset(int index, float distance) {
  // C++ remainders keep the sign, so -1 % 9 is -1 and would read before the offset tables.
  if (index < 0) {
    throw std::out_of_range("isolation index " + std::to_string(index) + " is negative");
  }
  // Index 13 at distance 200 gives q = 1 and r = 4, hence (-200, 200, 200).
  const int q = index / 9;
  const int r = index % 9;
  return {IsolationOffsetX[r] * distance, static_cast<float>(q) * distance,
          IsolationOffsetZ[r] * distance};
}

}  // namespace Scenes::Field
