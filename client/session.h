#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <typeinfo>

#include "client/util/event.h"
#include "client/util/nonreentrant_lock.h"
#include "comm/actor.h"
#include "comm/certificate_validator.h"
#include "comm/decoder.h"
#include "comm/ip_end_point.h"
#include "comm/message.h"
#include "comm/timer_service.h"

namespace ZuqgNetworkClient {

// One connection of the client to one server (login, API or real-time): its state, the socket
// and pump of the current connection, a dispatcher thread for the whole life of the session,
// request ids and the pending requests. Every socket notice, decoded response and notice the
// session tells itself is handled on the dispatcher thread under the session's lock; callbacks
// chosen there run right after the release, on the same thread.
//
// Ownership: a session is shared-owned (make it with Session::Make). It owns its dispatcher
// thread and the pump thread of the current connection; Stop, or the destruction of the last
// reference, ends and joins them. Callbacks may hold the session: the dispatcher keeps it
// alive while it handles a message, so a session released from its own callback ends after
// that message.
class Session : public std::enable_shared_from_this<Session> {
 public:
  enum class State : std::int32_t { Idle = 0, Connecting = 1, Connected = 2, Disconnecting = 3 };
  // Notices a session tells its own dispatcher.
  enum class Message : std::int32_t { AlreadyConnected = 0, AlreadyDisconnected = 1 };

  using Clock = Zuq::Comm::Clock;
  using TimePoint = Clock::TimePoint;
  using ResponsePtr = std::shared_ptr<const Zuq::Comm::Response>;
  using RequestPtr = std::shared_ptr<const Zuq::Comm::Request>;
  using Callback = std::function<void()>;
  using ConnectCallback = std::function<void(bool)>;

  static constexpr int TimeoutDefault = 20;            // seconds
  static constexpr int KeepAliveIntervalDefault = 25;  // seconds
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  // A connected session that has received nothing for this long sends a keep-alive, so that a
  // server that only answers keeps an idle session well inside the silence limit.
  static constexpr int KeepAliveSilenceDefault = 10;  // seconds

  // Stands for the absence of a response inside the session; it never leaves the session.
  class VoidResponse final : public Zuq::Comm::Response {
   public:
    explicit VoidResponse(std::int64_t requestId) : Response(requestId, 0) {}
    // Not implemented: a VoidResponse has no command (throws std::logic_error).
    std::int16_t CmdId() const override;
  };
  // The class is final: its exact type identifies it.
  static bool IsVoid(const Zuq::Comm::Response& response) {
    return typeid(response) == typeid(VoidResponse);
  }

  // A pending request: its id and when it was made (UTC ticks since 0001-01-01, and the
  // session's steady clock, which time-outs are measured on).
  class Task {
   public:
    virtual ~Task() = default;
    std::int64_t Id() const { return id_; }
    std::int64_t Timestamp() const { return timestamp_; }
    TimePoint MadeAt() const { return madeAt_; }

    // The callback due for this response (none for a response that is no answer of this task);
    // a null response, or a VoidResponse, stands for no response.
    virtual Callback GetCallback(const ResponsePtr& response) = 0;
    // Completes the task with no response.
    virtual void Cancel() = 0;

   protected:
    static bool IsNoResponse(const ResponsePtr& response) { return !response || IsVoid(*response); }
    // The callback with its argument; a callback that is not set gives one that does nothing,
    // so the task is still answered.
    template <class Fn, class Arg>
    static Callback Bind(const Fn& callback, Arg argument) {
      if (!callback) return [] {};
      return [callback, argument = std::move(argument)] { callback(argument); };
    }

    Task(std::int64_t id, std::int64_t timestamp, TimePoint madeAt)
        : id_(id), timestamp_(timestamp), madeAt_(madeAt) {}

   private:
    std::int64_t id_;
    std::int64_t timestamp_;
    TimePoint madeAt_;
  };

  // Makes a session of type T (a subclass). Its dispatcher thread starts when the session is
  // first used (a connect, a send, a disconnect), so a session never used runs no thread.
  template <class T, class... Args>
  static std::shared_ptr<T> Make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
  }

  virtual ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  State SessionState() const { return state_.load(std::memory_order_acquire); }

  // Connection options taken by the next Connect.
  bool UseSSL() const;
  void UseSSL(bool value);
  bool UseV6() const;
  void UseV6(bool value);
  // The TLS chain check of the next connection; none: the TLS adapter's own.
  std::shared_ptr<Zuq::Comm::CertificateValidator> Validator() const;
  void Validator(std::shared_ptr<Zuq::Comm::CertificateValidator> validator);

  // The request time-out (also the silence limit of the availability check), in whole seconds,
  // 0 to 214.
  int Timeout() const;
  void Timeout(int seconds);

  void Connect(const std::string& hostAddr, int port, ConnectCallback onConnectComplete);
  // Connects to the address by its text form.
  void Connect(const Zuq::Comm::IPAddress& hostAddr, int port, ConnectCallback onConnectComplete);

  // With polling the session has no dispatcher thread: what the connection reports waits in a
  // mailbox until the owner calls Polling, which handles it on the owner's thread (callbacks
  // included). Changes only while the session is idle (std::logic_error otherwise); a change
  // replaces the dispatcher.
  bool UsePolling() const;
  void UsePolling(bool value);
  void Disconnect(Callback onDisconnectComplete = nullptr);

  // Called once per frame on the main thread for the API session (and, by the client, for the
  // login attempt and the real-time session): a connect or TLS handshake still unfinished after
  // the time-out is given up, then keep-alive, the availability check and at most one request
  // time-out. A timed-out callback runs on the calling thread. With UsePolling, it then handles
  // what waits in the session's mailbox.
  void Polling();

  // Ends the session for good: the connection is dropped, pending requests and connect and
  // disconnect callbacks complete (with no response, false, and run) on the calling thread, and
  // the dispatcher and pump threads are ended and joined (from the dispatcher thread itself, it
  // ends after the current message). Later calls complete at once with no response.
  void Stop();

  // Raised when an established connection ends, on the dispatcher thread, after the pending
  // requests were completed.
  util::Event<> OnDisconnected;

 protected:
  explicit Session(std::shared_ptr<Zuq::Comm::Decoder> decoder,
                   std::shared_ptr<const Clock> clock = Clock::Steady());

  // Called under the lock when an established connection ends.
  virtual void OnDisconnectedInternal() = 0;
  // The callback for a response that matched no task, or none.
  virtual Callback GetNotificationCallback(const ResponsePtr& response) = 0;
  // A request to send as keep-alive, or none.
  virtual RequestPtr IssueKeepAliveRequest() { return nullptr; }
  virtual bool IsServerAvailabilityCheckEnabled() const { return false; }

  // The next request id of this session: 1 first, never reused. No lock.
  std::int64_t IssueTaskId() { return taskId_.fetch_add(1, std::memory_order_relaxed) + 1; }

  // Sends a request whose Timestamp holds an id from IssueTaskId; the callback gets the
  // response, or none after a time-out, a disconnection, or at once when not connected.
  template <class T>
  void Send(RequestPtr request, std::function<void(std::shared_ptr<const T>)> onResponse);
  // As above with a success and an error response type; no response goes to onError.
  template <class TSuccess, class TError>
  void Send(RequestPtr request, std::function<void(std::shared_ptr<const TSuccess>)> onSuccess,
            std::function<void(std::shared_ptr<const TError>)> onError);

  // The one way out of the session: hands a request to the connection's pump, which frames and
  // writes it on its own thread, so a caller holding the lock never waits on a socket write.
  // False when not connected. No task, no time stamp. For a caller that holds the lock.
  bool SendInsideLock(const RequestPtr& request);

  // The task-matching step of the dispatch (under the lock): the callback of the first task
  // whose id is the response's, removing that task when it gave one.
  Callback GetResponseCallback(const ResponsePtr& response);

  TimePoint Now() const { return clock_->Now(); }

  // The session's lock; subclasses guard their own fields with it too.
  mutable util::NonreentrantLock Lock;

 private:
  template <class T>
  class OneResponseTask;
  template <class TSuccess, class TError>
  class TwoResponseTask;

  struct Connection;

  // Under the lock: starts the dispatcher unless it runs, the owner polls or the session is
  // stopped.
  void StartDispatcherLocked();
  // Handles one message as the dispatcher does; a failure gives the connection up.
  bool DispatchGuarded(const Zuq::Comm::ActorRefPtr& sender, const Zuq::Comm::Msg& message);
  // The keep-alive, availability and time-out steps of Polling.
  void PollTimers();
  // Handles every message waiting for a polling owner.
  void DrainPolled();
  void SendTask(std::shared_ptr<Task> task, const RequestPtr& request);
  void SendRequestLocked(const RequestPtr& request);
  bool MessageDispatch(const Zuq::Comm::ActorRefPtr& sender, const Zuq::Comm::Msg& message);
  void OnSocketConnectedLocked(util::NonreentrantLock::ScopedLock& scope);
  void OnSocketDisconnectedLocked(util::NonreentrantLock::ScopedLock& scope);

  // What a change of connection leaves to finish once the lock is released: the old
  // connection's threads are joined first, then the pending tasks are cancelled, the connect
  // callbacks answered `connected`, the loss reported when asked, and the disconnect callbacks
  // run, in that order.
  struct Ending {
    std::shared_ptr<Connection> connection = nullptr;
    std::vector<std::shared_ptr<Task>> tasks = {};
    std::vector<ConnectCallback> connects = {};
    std::vector<Callback> disconnects = {};
    bool connected = false;
    bool reportLoss = false;
  };
  void FinishAfterUnlock(util::NonreentrantLock::ScopedLock& scope, Ending ending);
  void RunEnding(Ending& ending);
  // Every pending task, taken out with its time stamps.
  std::vector<std::shared_ptr<Task>> TakeTasksLocked();
  void RefreshResponseTimestampLocked();
  void BeginDisconnectingLocked();
  void OnDispatchError(const char* what);
  // Gives the current connection up at once: pending work completes (no response, false, run)
  // after the release and, unless the session is being destroyed, the loss is reported.
  enum class Abandon { AfterError, StopForGood, Destroying };
  void AbandonConnection(Abandon why);
  void TellSelf(Zuq::Comm::Msg message);
  static std::int64_t UtcNowTicks();

  const std::shared_ptr<const Clock> clock_;
  const std::shared_ptr<Zuq::Comm::Decoder> decoder_;

  std::atomic<State> state_{State::Idle};
  std::atomic<std::int64_t> taskId_{0};

  // Under Lock:
  std::list<std::shared_ptr<Task>> tasks_;  // in send order
  TimePoint oldestTaskTimestamp_;
  TimePoint latestTaskTimestamp_;
  TimePoint latestResponseTimestamp_;
  TimePoint connectStartedAt_;         // of the attempt under way
  bool silenceKeepAliveSent_ = false;  // since the latest arrival
  std::int64_t timeoutTicks_ = TimeoutDefault * TicksPerSecond;
  std::int64_t keepAliveIntervalTicks_ = KeepAliveIntervalDefault * TicksPerSecond;
  std::int64_t keepAliveSilenceTicks_ = KeepAliveSilenceDefault * TicksPerSecond;
  bool useSsl_ = false;
  bool useV6_ = false;
  std::shared_ptr<Zuq::Comm::CertificateValidator> validator_;
  std::vector<ConnectCallback> onConnectComplete_;
  std::vector<Callback> onDisconnectComplete_;
  std::unique_ptr<Connection> connection_;  // the socket and pump of the current connection
  bool stopped_ = false;

  bool usePolling_ = false;
  std::shared_ptr<Zuq::Comm::ContextActorRef> polled_;  // the dispatcher while polling

  Zuq::Comm::ActorHandle dispatcher_;
  Zuq::Comm::ActorRefPtr context_;  // the dispatcher's reference (polled_ while polling)
};

// The pending request of a one-response operation.
template <class T>
class Session::OneResponseTask final : public Session::Task {
 public:
  using OnResponse = std::function<void(std::shared_ptr<const T>)>;

  OneResponseTask(std::int64_t id, std::int64_t timestamp, TimePoint madeAt, OnResponse onResponse)
      : Task(id, timestamp, madeAt), onResponse_(std::move(onResponse)) {}

  Callback GetCallback(const ResponsePtr& response) override {
    if (IsNoResponse(response)) return Bind(onResponse_, nullptr);
    if (auto typed = std::dynamic_pointer_cast<const T>(response)) return Bind(onResponse_, typed);
    return nullptr;
  }
  void Cancel() override {
    if (onResponse_) onResponse_(nullptr);
  }

 private:
  OnResponse onResponse_;
};

// The pending request of an operation with a success and an error response.
template <class TSuccess, class TError>
class Session::TwoResponseTask final : public Session::Task {
 public:
  using OnSuccess = std::function<void(std::shared_ptr<const TSuccess>)>;
  using OnError = std::function<void(std::shared_ptr<const TError>)>;

  TwoResponseTask(std::int64_t id, std::int64_t timestamp, TimePoint madeAt, OnSuccess onSuccess,
                  OnError onError)
      : Task(id, timestamp, madeAt),
        onSuccessResponse_(std::move(onSuccess)),
        onErrorResponse_(std::move(onError)) {}

  Callback GetCallback(const ResponsePtr& response) override {
    if (IsNoResponse(response)) return Bind(onErrorResponse_, nullptr);
    if (auto success = std::dynamic_pointer_cast<const TSuccess>(response)) {
      return Bind(onSuccessResponse_, success);
    }
    if (auto error = std::dynamic_pointer_cast<const TError>(response)) {
      return Bind(onErrorResponse_, error);
    }
    return nullptr;
  }
  void Cancel() override {
    if (onErrorResponse_) onErrorResponse_(nullptr);
  }

 private:
  OnSuccess onSuccessResponse_;
  OnError onErrorResponse_;
};

template <class T>
void Session::Send(RequestPtr request, std::function<void(std::shared_ptr<const T>)> onResponse) {
  const std::int64_t id = request->Timestamp();
  SendTask(std::make_shared<OneResponseTask<T>>(id, UtcNowTicks(), Now(), std::move(onResponse)),
           request);
}

template <class TSuccess, class TError>
void Session::Send(RequestPtr request,
                   std::function<void(std::shared_ptr<const TSuccess>)> onSuccess,
                   std::function<void(std::shared_ptr<const TError>)> onError) {
  const std::int64_t id = request->Timestamp();
  SendTask(std::make_shared<TwoResponseTask<TSuccess, TError>>(
               id, UtcNowTicks(), Now(), std::move(onSuccess), std::move(onError)),
           request);
}

}  // namespace ZuqgNetworkClient
