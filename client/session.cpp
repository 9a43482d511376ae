#include "client/session.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "client/session_connection.h"
#include "comm/logger.h"
#include "comm/matcher.h"
#include "comm/object.h"
#include "comm/socket_message.h"

namespace ZuqgNetworkClient {
namespace {

using Zuq::Comm::ActorRefPtr;
using Zuq::Comm::Msg;

constexpr Session::TimePoint kNone = Session::TimePoint::max();

const char* StateName(Session::State state) {
  switch (state) {
    case Session::State::Idle:
      return "Idle";
    case Session::State::Connecting:
      return "Connecting";
    case Session::State::Connected:
      return "Connected";
    case Session::State::Disconnecting:
      return "Disconnecting";
  }
  throw std::out_of_range("Session.State out of range");
}

[[noreturn]] void ThrowUnexpectedState(Session::State state) {
  throw std::logic_error(std::string("_state is expected to be Connecting but actually ") +
                         StateName(state));
}

void LogSessionError(const std::string& text) {
  Zuq::Comm::Logger::Error(text);
}

// Runs a caller's callback; an error it raises is logged and goes no further, so that one
// failing callback neither skips the others chosen with it nor ends the thread.
void RunGuarded(const std::function<void()>& callback) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& error) {
    LogSessionError(std::string("callback failed: ") + error.what());
  } catch (...) {
    LogSessionError("callback failed with an unknown error");
  }
}

template <class T>
std::vector<T> TakeAll(std::vector<T>& chain) {
  std::vector<T> taken;
  taken.swap(chain);
  return taken;
}

bool IsAtOrBefore(Session::TimePoint stamp, Session::TimePoint limit) {
  return stamp != kNone && stamp <= limit;
}

// The notice a session tells its own dispatcher.
class SessionNotice final : public Zuq::Comm::Object {
 public:
  explicit SessionNotice(Session::Message value) : Value(value) {}
  std::string ToString() const override {
    return Value == Session::Message::AlreadyConnected ? "AlreadyConnected" : "AlreadyDisconnected";
  }
  const Session::Message Value;
};

}  // namespace

std::int16_t Session::VoidResponse::CmdId() const {
  throw std::logic_error("VoidResponse has no command id");
}

Session::Session(std::shared_ptr<Zuq::Comm::Decoder> decoder, std::shared_ptr<const Clock> clock)
    : clock_(std::move(clock)),
      decoder_(std::move(decoder)),
      oldestTaskTimestamp_(kNone),
      latestTaskTimestamp_(kNone),
      latestResponseTimestamp_(kNone) {}

Session::~Session() {
  AbandonConnection(Abandon::Destroying);
}

void Session::StartDispatcherLocked() {
  if (dispatcher_ || stopped_ || usePolling_) return;
  std::weak_ptr<Session> weak = weak_from_this();
  dispatcher_ = Zuq::Comm::ActorSystem::ActorOf(
      [weak](const ActorRefPtr& sender, const Msg& message) -> Zuq::Comm::Matcher {
        // Held for the whole message: a session released by its own callback ends afterwards.
        std::shared_ptr<Session> self = weak.lock();
        if (!self) return Zuq::Comm::Matched::Failure;
        return self->DispatchGuarded(sender, message) ? Zuq::Comm::Matched::Success
                                                      : Zuq::Comm::Matched::Failure;
      });
  context_ = dispatcher_.Ref();
}

bool Session::DispatchGuarded(const ActorRefPtr& sender, const Msg& message) {
  try {
    return MessageDispatch(sender, message);
  } catch (const std::exception& error) {
    OnDispatchError(error.what());
  } catch (...) {
    OnDispatchError("unknown error");
  }
  return false;
}

bool Session::UsePolling() const {
  auto scope = Lock.GetScopedLock();
  return usePolling_;
}

void Session::UsePolling(bool value) {
  Zuq::Comm::ActorHandle dispatcher;
  {
    auto scope = Lock.GetScopedLock();
    if (value == usePolling_ || stopped_) return;
    if (SessionState() != State::Idle) {
      throw std::logic_error("UsePolling changes only while the session is idle");
    }
    usePolling_ = value;
    if (!value) {
      // The dispatcher starts again with the next connect or notice.
      polled_.reset();
      context_.reset();
      return;
    }
    polled_ = std::make_shared<Zuq::Comm::ContextActorRef>();
    context_ = polled_;
    dispatcher = std::move(dispatcher_);
  }
  // Outside the lock: the thread may be finishing a message that takes it.
  dispatcher.Stop();
}

void Session::DrainPolled() {
  std::shared_ptr<Zuq::Comm::ContextActorRef> polled;
  {
    auto scope = Lock.GetScopedLock();
    polled = polled_;
  }
  if (!polled) return;
  for (auto next = polled->Peek(); next.NonEmpty(); next = polled->Peek()) {
    DispatchGuarded(next->Sender, next->Message);
  }
}

bool Session::UseSSL() const {
  auto scope = Lock.GetScopedLock();
  return useSsl_;
}
void Session::UseSSL(bool value) {
  auto scope = Lock.GetScopedLock();
  useSsl_ = value;
}
bool Session::UseV6() const {
  auto scope = Lock.GetScopedLock();
  return useV6_;
}
void Session::UseV6(bool value) {
  auto scope = Lock.GetScopedLock();
  useV6_ = value;
}

std::shared_ptr<Zuq::Comm::CertificateValidator> Session::Validator() const {
  auto scope = Lock.GetScopedLock();
  return validator_;
}
void Session::Validator(std::shared_ptr<Zuq::Comm::CertificateValidator> validator) {
  auto scope = Lock.GetScopedLock();
  validator_ = std::move(validator);
}

int Session::Timeout() const {
  auto scope = Lock.GetScopedLock();
  return static_cast<int>(timeoutTicks_ / TicksPerSecond);
}

void Session::Timeout(int seconds) {
  // The setting is a 32-bit count of 100 ns ticks: 214 s is the longest that fits.
  if (seconds < 0 || seconds > 214) throw std::out_of_range("Timeout must be 0 to 214 seconds");
  auto scope = Lock.GetScopedLock();
  timeoutTicks_ = static_cast<std::int64_t>(seconds) * TicksPerSecond;
}

std::int64_t Session::UtcNowTicks() {
  return Clock::Steady()->UtcNowTicks();
}

void Session::TellSelf(Msg message) {
  StartDispatcherLocked();
  context_->Tell(context_, std::move(message));
}

void Session::Connect(const Zuq::Comm::IPAddress& hostAddr, int port,
                      ConnectCallback onConnectComplete) {
  Connect(hostAddr.ToString(), port, std::move(onConnectComplete));
}

void Session::Connect(const std::string& hostAddr, int port, ConnectCallback onConnectComplete) {
  auto scope = Lock.GetScopedLock();
  if (stopped_) {
    if (onConnectComplete) scope.OnPostExit = [onConnectComplete] { onConnectComplete(false); };
    return;
  }
  if (onConnectComplete) onConnectComplete_.push_back(std::move(onConnectComplete));
  switch (SessionState()) {
    case State::Idle:
      StartDispatcherLocked();
      state_.store(State::Connecting, std::memory_order_release);
      connectStartedAt_ = Now();
      connection_ = std::make_unique<Connection>(hostAddr, port, useSsl_, useV6_, validator_,
                                                 decoder_, context_);
      connection_->Start();
      break;
    case State::Connecting:
    case State::Disconnecting:
      break;  // answered by the outcome of the attempt under way
    case State::Connected:
      TellSelf(std::make_shared<SessionNotice>(Message::AlreadyConnected));
      break;
  }
}

void Session::Disconnect(Callback onDisconnectComplete) {
  auto scope = Lock.GetScopedLock();
  if (!onDisconnectComplete) onDisconnectComplete = [] {};
  if (stopped_) {
    scope.OnPostExit = std::move(onDisconnectComplete);
    return;
  }
  onDisconnectComplete_.push_back(std::move(onDisconnectComplete));
  latestTaskTimestamp_ = kNone;
  latestResponseTimestamp_ = kNone;
  switch (SessionState()) {
    case State::Idle:
      if (!dispatcher_ && !polled_) {
        // Never connected: nothing can be in flight, so the callbacks run here, once the lock
        // is released, rather than on a dispatcher started only to say so.
        FinishAfterUnlock(scope, {.disconnects = TakeAll(onDisconnectComplete_)});
        break;
      }
      TellSelf(std::make_shared<SessionNotice>(Message::AlreadyDisconnected));
      break;
    case State::Connecting:     // carried out when the attempt ends
    case State::Disconnecting:  // the callback runs when the disconnection completes
      break;
    case State::Connected:
      // What the connection already reported is handled before it goes.
      if (polled_) DrainPolled();
      BeginDisconnectingLocked();
      break;
  }
}

void Session::BeginDisconnectingLocked() {
  state_.store(State::Disconnecting, std::memory_order_release);
  if (connection_) connection_->StopSocket();
}

void Session::SendTask(std::shared_ptr<Task> task, const RequestPtr& request) {
  auto scope = Lock.GetScopedLock();
  if (stopped_) {
    scope.OnPostExit = [task] { task->Cancel(); };
    return;
  }
  tasks_.push_back(task);
  oldestTaskTimestamp_ = tasks_.front()->MadeAt();
  SendRequestLocked(request);
}

void Session::SendRequestLocked(const RequestPtr& request) {
  if (SendInsideLock(request)) {
    latestTaskTimestamp_ = Now();
    return;
  }
  // Nothing waits for a connection: the request completes with no response, on the dispatcher
  // thread, after any message already waiting there.
  TellSelf(std::make_shared<VoidResponse>(request->Timestamp()));
}

bool Session::SendInsideLock(const RequestPtr& request) {
  if (SessionState() != State::Connected || !connection_) return false;
  connection_->TellRequest(request, context_);
  return true;
}

Session::Callback Session::GetResponseCallback(const ResponsePtr& response) {
  for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
    if ((*it)->Id() != response->Timestamp()) continue;
    Callback callback = (*it)->GetCallback(response);
    if (callback) {
      tasks_.erase(it);
      oldestTaskTimestamp_ = tasks_.empty() ? kNone : tasks_.front()->MadeAt();
    }
    return callback;
  }
  return nullptr;
}

bool Session::MessageDispatch(const ActorRefPtr& sender, const Msg& message) {
  auto scope = Lock.GetScopedLock();
  if (stopped_ || !message) return false;
  const bool fromCurrentPump = connection_ && connection_->IsHandler(sender);

  if (const auto* notice =
          dynamic_cast<const Zuq::Comm::Boxed<Zuq::Comm::SocketMessage>*>(message.get())) {
    // A notice of an earlier connection (one abandoned after an error) changes nothing.
    if (!fromCurrentPump) return false;
    switch (notice->Value()) {
      case Zuq::Comm::SocketMessage::Connected:
        OnSocketConnectedLocked(scope);
        break;
      case Zuq::Comm::SocketMessage::Disconnected:
        OnSocketDisconnectedLocked(scope);
        break;
      default:
        return false;  // Closed, Error and IsConnected are not handled
    }
    RefreshResponseTimestampLocked();
    return true;
  }

  if (const auto* notice = dynamic_cast<const SessionNotice*>(message.get())) {
    if (sender != context_) return false;
    const State state = SessionState();
    switch (notice->Value) {
      case Message::AlreadyConnected:
        if (state == State::Connected || state == State::Disconnecting) {
          FinishAfterUnlock(scope, {.connects = TakeAll(onConnectComplete_), .connected = true});
        }
        break;
      case Message::AlreadyDisconnected:
        if (state == State::Idle) {
          FinishAfterUnlock(scope, {.disconnects = TakeAll(onDisconnectComplete_)});
        }
        break;
      default:
        throw std::out_of_range("Session.Message out of range");
    }
    RefreshResponseTimestampLocked();
    return true;
  }

  if (const Zuq::Comm::Response* answer = message->AsResponse()) {
    if (!fromCurrentPump && sender != context_) return false;
    const ResponsePtr response(message, answer);
    Callback callback = GetResponseCallback(response);
    // A VoidResponse whose task is already gone (cancelled by a drop) never leaves the session.
    if (!callback && !IsVoid(*answer)) {
      callback = GetNotificationCallback(response);
    }
    RefreshResponseTimestampLocked();
    if (!callback) return false;
    scope.OnPostExit = [callback] { RunGuarded(callback); };
    return true;
  }
  return false;
}

void Session::OnSocketConnectedLocked(util::NonreentrantLock::ScopedLock& scope) {
  const State state = SessionState();
  if (state != State::Connecting) ThrowUnexpectedState(state);
  state_.store(State::Connected, std::memory_order_release);
  latestTaskTimestamp_ = Now();
  FinishAfterUnlock(scope, {.connects = TakeAll(onConnectComplete_), .connected = true});
  // A disconnection requested while connecting starts at once.
  if (!onDisconnectComplete_.empty()) BeginDisconnectingLocked();
}

void Session::OnSocketDisconnectedLocked(util::NonreentrantLock::ScopedLock& scope) {
  const State state = SessionState();
  if (state == State::Idle) ThrowUnexpectedState(state);
  // The connection's threads are joined after the release, before any callback runs.
  std::shared_ptr<Connection> connection(std::move(connection_));
  connection->DropSocket();
  auto connects = TakeAll(onConnectComplete_);
  state_.store(State::Idle, std::memory_order_release);

  if (state == State::Connecting) {
    // The attempt failed: no connection was established, so OnDisconnected is not raised. The
    // disconnect callbacks are those waiting once the failed connect callbacks have run.
    scope.OnPostExit = [this, ending = Ending{.connection = std::move(connection),
                                              .connects = std::move(connects)}]() mutable {
      RunEnding(ending);
      auto scope = Lock.GetScopedLock();
      FinishAfterUnlock(scope, {.disconnects = TakeAll(onDisconnectComplete_)});
    };
    return;
  }

  FinishAfterUnlock(scope, {.connection = std::move(connection),
                            .tasks = TakeTasksLocked(),
                            .connects = std::move(connects),
                            .disconnects = TakeAll(onDisconnectComplete_),
                            .reportLoss = true});
  OnDisconnectedInternal();
}

std::vector<std::shared_ptr<Session::Task>> Session::TakeTasksLocked() {
  std::vector<std::shared_ptr<Task>> tasks(tasks_.begin(), tasks_.end());
  tasks_.clear();
  oldestTaskTimestamp_ = kNone;
  latestTaskTimestamp_ = kNone;
  return tasks;
}

void Session::RunEnding(Ending& ending) {
  ending.connection.reset();
  for (const auto& task : ending.tasks) RunGuarded([&] { task->Cancel(); });
  for (const auto& callback : ending.connects) {
    RunGuarded([&] { callback(ending.connected); });
  }
  if (ending.reportLoss) RunGuarded([this] { OnDisconnected.Raise(); });
  for (const auto& callback : ending.disconnects) RunGuarded(callback);
}

void Session::FinishAfterUnlock(util::NonreentrantLock::ScopedLock& scope, Ending ending) {
  scope.OnPostExit = [this, ending = std::move(ending)]() mutable { RunEnding(ending); };
}

void Session::RefreshResponseTimestampLocked() {
  latestResponseTimestamp_ = SessionState() == State::Idle ? kNone : Now();
  silenceKeepAliveSent_ = false;
}

void Session::Polling() {
  PollTimers();
  DrainPolled();
}

void Session::PollTimers() {
  auto scope = Lock.GetScopedLock();
  if (stopped_) return;
  const TimePoint now = Now();
  const auto ticks = [](std::int64_t count) {
    return std::chrono::duration_cast<Clock::Duration>(
        std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>(count));
  };

  // A connect (with its TLS handshake) that has not completed within the time-out is given up:
  // the socket stops and the attempt fails like a refused one.
  if (SessionState() == State::Connecting && connection_ &&
      IsAtOrBefore(connectStartedAt_, now - ticks(timeoutTicks_))) {
    connectStartedAt_ = kNone;
    connection_->StopSocket();
    return;
  }

  // Keep-alive: after the interval without a send, or, on a connected session, once after a
  // silence that is still well inside the limit of the availability check.
  bool keepAliveDue = IsAtOrBefore(latestTaskTimestamp_, now - ticks(keepAliveIntervalTicks_));
  const bool silent = SessionState() == State::Connected && !silenceKeepAliveSent_ &&
                      IsAtOrBefore(latestResponseTimestamp_, now - ticks(keepAliveSilenceTicks_));
  if (keepAliveDue || silent) {
    if (RequestPtr request = IssueKeepAliveRequest()) {
      SendRequestLocked(request);
      if (silent) silenceKeepAliveSent_ = true;
    }
  }

  // Availability: nothing arrived within the time-out.
  if (IsServerAvailabilityCheckEnabled() &&
      IsAtOrBefore(latestResponseTimestamp_, now - ticks(timeoutTicks_))) {
    latestTaskTimestamp_ = kNone;
    latestResponseTimestamp_ = kNone;
    if (SessionState() == State::Connected) BeginDisconnectingLocked();
    return;
  }

  // Time-out: at most one task per poll, the oldest overdue one.
  const TimePoint limit = now - ticks(timeoutTicks_);
  if (!IsAtOrBefore(oldestTaskTimestamp_, limit)) return;
  for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
    if ((*it)->MadeAt() > limit) break;
    Callback callback = (*it)->GetCallback(nullptr);
    tasks_.erase(it);
    scope.AddPostExit([callback] { RunGuarded(callback); });
    break;
  }
}

void Session::OnDispatchError(const char* what) {
  LogSessionError(std::string("session dispatcher: ") + what);
  // The connection is given up at once, without waiting for its socket to report: everything
  // pending completes, the loss is reported, and the session can connect again.
  AbandonConnection(Abandon::AfterError);
}

void Session::Stop() {
  AbandonConnection(Abandon::StopForGood);
}

void Session::AbandonConnection(Abandon why) {
  {
    auto scope = Lock.GetScopedLock();
    if (stopped_) return;
    if (why != Abandon::AfterError) stopped_ = true;
    const State state = SessionState();
    const bool wasEstablished = state == State::Connected || state == State::Disconnecting;
    latestResponseTimestamp_ = kNone;
    std::shared_ptr<Connection> connection(std::move(connection_));
    if (connection) connection->DropSocket();
    state_.store(State::Idle, std::memory_order_release);
    // The subclass is already gone while the session is being destroyed.
    const bool reportLoss = wasEstablished && why != Abandon::Destroying;
    FinishAfterUnlock(scope, {.connection = std::move(connection),
                              .tasks = TakeTasksLocked(),
                              .connects = TakeAll(onConnectComplete_),
                              .disconnects = TakeAll(onDisconnectComplete_),
                              .reportLoss = reportLoss});
    if (reportLoss) OnDisconnectedInternal();
  }
  if (why != Abandon::AfterError) dispatcher_.Stop();
}

}  // namespace ZuqgNetworkClient
