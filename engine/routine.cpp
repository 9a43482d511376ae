#include "engine/routine.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace detail {

// The state of one started routine chain, shared by the scheduler (which owns it) and its
// handles (which only observe it).
struct RoutineRun {
  Routine root;
  Component* hostKey = nullptr;  // compared only, never dereferenced
  Ref<Component> host;
  std::string hostName;
  std::coroutine_handle<> resumePoint;  // the innermost suspended coroutine
  Wait wait;
  Scheduler* scheduler = nullptr;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
  bool cancelled = false;  // stopped: every wait of the chain throws RoutineCancelled
  StopMode stopMode = StopMode::Plain;
};

}  // namespace detail

using detail::RoutineRun;
using detail::Wait;
using detail::WaitKind;

bool detail::PromiseBase::Cancelled() const {
  return run && run->cancelled;
}

void detail::Suspend(PromiseBase& promise, std::coroutine_handle<> h, Wait wait) {
  RoutineRun* run = promise.run;
  if (!run) throw std::logic_error("a routine waited without being started by a scheduler");
  const FrameTime& time = run->scheduler->world_.Time();
  wait.frame = time.frameCount;
  if (wait.kind == WaitKind::Seconds) wait.dueTicks += time.time.ticks;
  if (wait.kind == WaitKind::EndOfFrame) {
    wait.endOfFramePass = run->scheduler->endOfFramePasses_ + 1;
  }
  run->wait = wait;
  run->resumePoint = h;
}

namespace {

void SuspendFor(std::coroutine_handle<Routine::promise_type> h, WaitKind kind,
                std::int64_t ticks = 0) {
  Wait w;
  w.kind = kind;
  w.dueTicks = ticks;
  detail::Suspend(h.promise(), h, w);
}

}  // namespace

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  SuspendFor(h, WaitKind::NextFrame);
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  SuspendFor(h, WaitKind::Seconds, duration.ticks);
}

void EndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  SuspendFor(h, WaitKind::EndOfFrame);
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Wait w;
  w.kind = WaitKind::Poll;
  w.poll = [](const void* p) { return static_cast<const WaitUntil*>(p)->done(); };
  w.target = this;
  detail::Suspend(h.promise(), h, w);
}

bool RoutineHandle::IsRunning() const {
  auto run = run_.lock();
  return run && !run->finished;
}

Scheduler::Scheduler(World& world) : world_(world) {}

Scheduler::~Scheduler() {
  StopAll();
}

RoutineHandle Scheduler::Start(Routine routine) {
  return Launch(nullptr, std::move(routine));
}

RoutineHandle Scheduler::Start(Component& host, Routine routine) {
  if (host.IsDestroying() || !host.sceneObject().ActiveInHierarchy()) {
    world_.Log().Warning("routine not started: \"" + host.Name() + "\" (" + TypeName(typeid(host)) +
                         ") is inactive");
    return {};
  }
  return Launch(&host, std::move(routine));
}

RoutineHandle Scheduler::Launch(Component* host, Routine routine) {
  world_.AssertMainThread();
  if (!routine.Valid() || world_.IsQuitting()) return {};
  auto run = std::make_shared<RoutineRun>();
  run->root = std::move(routine);
  run->root.h_.promise().run = run.get();
  run->resumePoint = run->root.h_;
  run->scheduler = this;
  if (host) {
    run->hostKey = host;
    run->host = Ref<Component>(host);
    run->hostName = host->Name() + " (" + TypeName(typeid(*host)) + ")";
  }
  runs_.push_back(run);
  Resume(run);
  return RoutineHandle(run);
}

void Scheduler::Resume(const std::shared_ptr<RoutineRun>& run) {
  run->running = true;
  run->wait = Wait{};
  run->resumePoint.resume();
  run->running = false;
  if (run->root.Done()) {
    Finish(*run, false);  // logs the error that ended it, if any
  } else if (run->stopRequested) {
    Finish(*run, run->stopMode == StopMode::Dispose);
  }
}

void Scheduler::Finish(RoutineRun& run, bool dispose) {
  if (run.finished) return;
  run.finished = true;
  Wait wait = std::exchange(run.wait, Wait{});
  if (dispose && wait.kind == WaitKind::Poll && wait.dispose) {
    try {
      wait.dispose(wait.disposeTarget);
    } catch (...) {
      LogFailure(run, std::current_exception());
    }
  }
  if (run.root.Valid() && !run.root.Done()) {
    // Resume the innermost frame with every wait cancelled: the cancellation unwinds the chain,
    // innermost first, to the outermost promise, which swallows it. Scope guards run on the way
    // and may start or stop other routines. Destroying a frame while it is suspended instead
    // would leave the awaited temporary to compilers that destroy it twice.
    run.cancelled = true;
    run.running = true;
    run.resumePoint.resume();
    run.running = false;
  }
  // Once cancelled no wait suspends, so the chain now sits at its final suspension with nothing
  // live; an error thrown after the cancellation was caught is still reported.
  std::exception_ptr error = run.root.Valid() ? run.root.h_.promise().error : nullptr;
  Routine frames = std::move(run.root);
  if (error) LogFailure(run, error);
}

void Scheduler::Stop(const RoutineHandle& handle, StopMode mode) {
  auto run = handle.run_.lock();
  if (!run || run->finished) return;
  if (run->running) {
    run->stopRequested = true;
    if (mode == StopMode::Dispose) run->stopMode = StopMode::Dispose;
    return;
  }
  Finish(*run, mode == StopMode::Dispose);
}

void Scheduler::StopAll(const Component& host, StopMode mode) {
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i]->hostKey == &host && !runs_[i]->finished) {
      auto run = runs_[i];
      Stop(RoutineHandle(run), mode);
    }
  }
}

void Scheduler::StopAll() {
  // Clean-up code may start routines; those are stopped too (while quitting none start).
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    auto run = runs_[i];
    Stop(RoutineHandle(run));
  }
  if (passDepth_ == 0) runs_.clear();
}

std::size_t Scheduler::Count() const {
  return static_cast<std::size_t>(
      std::count_if(runs_.begin(), runs_.end(), [](const auto& r) { return !r->finished; }));
}

bool Scheduler::Ready(RoutineRun& run, bool endOfFrame) {
  const FrameTime& time = world_.Time();
  const Wait& w = run.wait;
  switch (w.kind) {
    case WaitKind::None:
      return false;
    case WaitKind::NextFrame:
      return !endOfFrame && time.frameCount > w.frame;
    case WaitKind::Seconds:
      return !endOfFrame && time.frameCount > w.frame && time.time.ticks >= w.dueTicks;
    case WaitKind::EndOfFrame:
      return endOfFrame && endOfFramePasses_ >= w.endOfFramePass;
    case WaitKind::Poll:
      return !endOfFrame && w.poll(w.target);
  }
  return false;
}

void Scheduler::RunPass(bool endOfFrame) {
  ++passDepth_;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    RoutineRun* run = runs_[i].get();
    if (run->finished || run->running) continue;
    bool ready = false;
    try {
      ready = Ready(*run, endOfFrame);
    } catch (...) {
      // A result that throws while polled ends the routine that waits on it.
      Finish(*run, false);
      LogFailure(*run, std::current_exception());
      continue;
    }
    // Resuming may start routines (and grow the list): hold this one meanwhile.
    if (ready) Resume(std::shared_ptr<RoutineRun>(runs_[i]));
  }
  if (--passDepth_ == 0) {
    std::erase_if(runs_, [](const auto& r) { return r->finished; });
  }
}

void Scheduler::RunFramePass() {
  RunPass(false);
}

void Scheduler::RunEndOfFramePass() {
  ++endOfFramePasses_;
  RunPass(true);
}

void Scheduler::LogFailure(const RoutineRun& run, std::exception_ptr error) {
  std::string where = run.hostName.empty() ? "" : " on " + run.hostName;
  world_.Log().Error("routine failed" + where + ": " + DescribeError(error));
}

}  // namespace Zuq::Engine
