#include "comm/log_worker.h"

#include <cstdlib>
#include <deque>
#include <mutex>

#include "comm/logger.h"

namespace Zuq::Comm {
namespace {

struct LogEventMessage final : Object {
  explicit LogEventMessage(LogEvent e) : event(std::move(e)) {}
  LogEvent event;
};

// The worker's control-aware mailbox keeps what the end of the actor's loop clears, so that the
// worker can still write it.
class WorkerMailbox final : public ControlAwareMailbox<InnerMessage> {
 public:
  // Only the worker's own thread clears its mailbox and then reads this.
  std::deque<InnerMessage> leftovers;

 protected:
  void ClearLocked() override {
    InnerMessage v;
    while (TakeLocked(v)) leftovers.push_back(std::move(v));
  }
};

// What the logger tells its events to while the worker runs. Once the worker has ended, its
// mailbox refuses posts and the line is written here on the logging thread, so that a late line
// is neither lost nor warned about (which would log again, without end).
class Hook final : public LogWorkerHook {
 public:
  explicit Hook(std::shared_ptr<WorkerMailbox> mailbox) : mailbox_(std::move(mailbox)) {}
  void Tell(LogEvent event) override {
    InnerMessage envelope{nullptr, std::make_shared<const LogEventMessage>(std::move(event))};
    if (!mailbox_->TryPost(envelope)) {
      Logger::DispatchToAppenders(static_cast<const LogEventMessage&>(*envelope.Message).event);
    }
  }

 private:
  const std::shared_ptr<WorkerMailbox> mailbox_;
};

struct WorkerState {
  std::mutex lock;
  std::shared_ptr<WorkerMailbox> mailbox;
  ActorHandle worker;
  bool terminated = false;
  bool stopAtExit = false;
};

WorkerState& State() {
  static WorkerState state;
  return state;
}

void Write(const Msg& message) {
  if (const auto* m = dynamic_cast<const LogEventMessage*>(message.get())) {
    Logger::DispatchToAppenders(m->event);
  }
}

}  // namespace

void LogWorker::Start() {
  auto& state = State();
  {
    std::lock_guard lock(state.lock);
    if (state.terminated || state.worker) return;
    state.mailbox = std::make_shared<WorkerMailbox>();
    state.worker = ActorSystem::ActorOf(std::make_shared<LogWorker>(), state.mailbox);
    Logger::SetWorker(std::make_shared<Hook>(state.mailbox));
    if (!state.stopAtExit) {
      state.stopAtExit = true;
      std::atexit([] { Stop(); });
    }
  }
  Logger::Info("Tessaran.Logger Starting...");
}

void LogWorker::Stop() {
  auto& state = State();
  ActorHandle worker;
  {
    std::lock_guard lock(state.lock);
    if (state.terminated) return;
    state.terminated = true;
    worker = std::move(state.worker);
  }
  Logger::Info("Tessaran.Logger Shutting down...");
  if (!worker) return;
  worker->Tell(nullptr, ActorControlMessage::PoisonPill());
  worker.Join();
  Logger::SetWorker(nullptr);
}

bool LogWorker::IsRunning() {
  auto& state = State();
  std::lock_guard lock(state.lock);
  return static_cast<bool>(state.worker);
}

Matcher LogWorker::Receive(const ActorRefPtr&, const Msg& message) {
  return Match(message).Case<LogEventMessage>(
      [](const LogEventMessage& m) { Logger::DispatchToAppenders(m.event); });
}

void LogWorker::PostStop() {
  auto& mailbox = static_cast<WorkerMailbox&>(*State().mailbox);
  for (const auto& envelope : mailbox.leftovers) Write(envelope.Message);
  mailbox.leftovers.clear();
}

}  // namespace Zuq::Comm
