#pragma once

// Routine runners around the engine's scheduler.
//
// DisposableRoutine: a handle that stops a routine so that, beyond unwinding it (its scope guards
// run, as on any stop), the result it is waiting for is disposed too: a waited future runs its
// dispose handlers, so the producer behind it gives up and completes it with its default.
//
// StaticRoutineExecutor: the shared host, on the persistent "Singleton" object, for routines that
// belong to no scene component.

#include <memory>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/world.h"
#include "foundation/core/singleton_component.h"

namespace Util::RoutineExecution {

class DisposableRoutine {
 public:
  // An empty handle: stopping it does nothing.
  DisposableRoutine() = default;
  explicit DisposableRoutine(Zuq::Engine::Routine routine);

  // Starts the routine on `executor`; its first step runs now. A handle starts once
  // (std::logic_error after that).
  void Start(Zuq::Engine::Component& executor);
  // Makes a handle for `routine` and starts it on the shared host. While the world is being torn
  // down there is no host: the routine is dropped unrun (its frame's guards still run).
  static DisposableRoutine Start(Zuq::Engine::Routine routine);
  // Starts this handle's routine on the shared host (dropped unrun while tearing down).
  void StartOnSharedHost();

  // Disposes what the routine waits for, then unwinds it. Stopping an ended or never started
  // routine does nothing; a routine that stops itself is unwound at its next suspension.
  void Stop();
  void Dispose() { Stop(); }

  bool IsRunning() const;
  // Whether the routine was started on a host and ran its first step (it may have ended since).
  bool WasStarted() const;
  Zuq::Engine::RoutineHandle Handle() const;

 private:
  struct State {
    Zuq::Engine::Routine routine;  // until started
    Zuq::Engine::World* world = nullptr;
    Zuq::Engine::RoutineHandle handle;
    bool started = false;
  };

  void StartOn(Zuq::Engine::Component* executor);

  std::shared_ptr<State> state_;
};

class StaticRoutineExecutor : public SingletonComponent<StaticRoutineExecutor> {
 public:
  // Starts `routine` on the shared host; an empty handle while the world is torn down.
  static Zuq::Engine::RoutineHandle StartRoutine(Zuq::Engine::Routine routine);
  static void StopRoutine(const Zuq::Engine::RoutineHandle& handle);
};

}  // namespace Util::RoutineExecution
