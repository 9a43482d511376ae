#include "comm/http_client.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>

#include "comm/fsm.h"
#include "comm/http_response_parser.h"
#include "comm/logger.h"
#include "comm/tls_client_adapter.h"

namespace Zuq::Comm {

namespace {

// The deadline of the request with this number; a stale one (its request has ended) is ignored.
class RequestDeadline : public Object {
 public:
  explicit RequestDeadline(std::uint64_t sequence) : Sequence(sequence) {}
  std::uint64_t Sequence;
};

constexpr const char* kDeadlineTimer = "request deadline";

bool HasCloseToken(const Option<std::string>& connection) {
  if (connection.IsEmpty()) return false;
  std::string_view rest = *connection;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view token = rest.substr(0, comma);
    while (!token.empty() && (token.front() == ' ' || token.front() == '\t'))
      token.remove_prefix(1);
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t')) token.remove_suffix(1);
    if (HttpHeaders::NameEquals(token, "close")) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

void HttpClient::DeliverResult(const CallbackReq& request, HttpResult result, HttpClient* client,
                               const ActorRefPtr& sender) {
  try {
    ActorRefPtr receiver = request.Receiver;
    if (!receiver && request.Polled && client) {
      receiver = client->weak_from_this().lock();
      if (!receiver) return;  // the client is being destroyed: nobody polls any more
    }
    if (request.Callback && receiver) {
      receiver->Tell(sender, MakeMsg<CallbackResult>(request.Callback, std::move(result)));
    } else if (request.Callback) {
      if (client) {
        request.Callback(*client, result);
      } else {
        Logger::Warn("HTTP: the client is gone; a result is dropped");
      }
    } else if (receiver) {
      receiver->Tell(sender, ToMsg(std::move(result)));
    }
  } catch (const std::exception& e) {
    Logger::Error("HTTP: result handler failed: {0}", std::string(e.what()));
  }
}

// Drives the socket for one request at a time. Owned by the client's actor handle; runs on its
// own thread, which is joined before the client goes.
class HttpClient::WorkerActor final : public FSM<WorkerState> {
 public:
  explicit WorkerActor(HttpClient& client)
      : FSM(client.Timers),
        client_(&client),
        host_(client.Host),
        port_(client.Port),
        anyFamily_(client.anyFamily_),
        useV6_(client.UseV6),
        timeout_(client.RequestTimeout) {
    StartWith(WorkerState::Idle);
    When(
        WorkerState::Idle, [this](const ActorRefPtr&, const Msg& m) { return Common(m); }, 0);
    When(
        WorkerState::WaitingForRequest,
        [this](const ActorRefPtr&, const Msg& m) {
          return Common(m)
              .Case<SocketMessage>([&](SocketMessage event) { OnSocketWhileConnecting(event); })
              .Case<IO::ByteString>([&](const IO::ByteString&) {
                // Bytes nobody asked for would be read as the next response.
                Logger::Warn("HTTP: bytes received with no request in flight");
                StopSocket();
              });
        },
        0);
    When(
        WorkerState::WaitingForResponse,
        [this](const ActorRefPtr&, const Msg& m) {
          return Common(m)
              .Case<IO::ByteString>([&](const IO::ByteString& bytes) { OnBytes(bytes); })
              .Case<SocketMessage>([&](SocketMessage event) { OnSocketWhileWaiting(event); });
        },
        0);
    When(
        WorkerState::WaitingForBody, [this](const ActorRefPtr&, const Msg& m) { return Common(m); },
        0);
    When(
        WorkerState::WaitingDisconnection,
        [this](const ActorRefPtr&, const Msg& m) {
          return Common(m).Case<SocketMessage>([&](SocketMessage event) {
            if (event == SocketMessage::Disconnected) OnDisconnected();
          });
        },
        0);
  }

  void PostStop() override {
    FSM::PostStop();
    Deliver(HttpResult::Left(HttpClientError::Disconnected));
    while (!queue_.empty()) {
      current_ = std::move(queue_.front());
      queue_.pop_front();
      Deliver(HttpResult::Left(HttpClientError::Disconnected));
    }
  }

  Matcher Receive(const ActorRefPtr& sender, const Msg& message) override {
    struct Current {
      explicit Current(WorkerActor* actor) { tCurrent = actor; }
      ~Current() { tCurrent = nullptr; }
    } current(this);
    return FSM::Receive(sender, message);
  }

  // The client is disposed (or destroyed) from inside this actor, on its own thread, so it
  // cannot wait for the actor: the actor takes up nothing more, and forgets a destroyed client.
  static void StopIfCurrent(const std::shared_ptr<Actor>& actor, bool destroyed) {
    if (!tCurrent || tCurrent != actor.get()) return;
    tCurrent->disposed_ = true;
    if (destroyed) tCurrent->client_ = nullptr;
  }

 private:
  static thread_local WorkerActor* tCurrent;

  // What every state does with the socket, a new request and a deadline.
  Matcher Common(const Msg& message) {
    return Match(message)
        .Case<std::shared_ptr<Tcp>>([&](const std::shared_ptr<Tcp>& tcp) { tcp_ = tcp; })
        .Case<CallbackReq>([&](const std::shared_ptr<const CallbackReq>& request) {
          queue_.push_back(request);
          Advance();
        })
        .Case<RequestDeadline>([&](const RequestDeadline& deadline) {
          if (!current_ || deadline.Sequence != sequence_) return;
          Logger::Warn("HTTP: no response within {0} ms", timeout_.count());
          Deliver(HttpResult::Left(HttpClientError::Timeout));
          StopSocket();
        });
  }

  // Takes up the next waiting request when the connection is free for it.
  void Advance() {
    if (disposed_) return;
    while (!current_ && !queue_.empty()) {
      const WorkerState state = State();
      const bool idle = state == WorkerState::Idle;
      const bool ready = state == WorkerState::WaitingForRequest && connected_;
      if (!idle && !ready) return;
      current_ = std::move(queue_.front());
      queue_.pop_front();
      ++sequence_;
      SetTimer(kDeadlineTimer, MakeMsg<RequestDeadline>(sequence_),
               static_cast<int>(std::clamp<std::int64_t>(timeout_.count(), 1, INT32_MAX)), false);
      if (ready) {
        Send();
      } else {
        Connect();
      }
    }
  }

  void Connect() {
    if (!tcp_) {
      Deliver(HttpResult::Left(HttpClientError::Error));
      return;
    }
    if (!endPoint_) endPoint_ = Resolve();
    if (!endPoint_) {
      Deliver(HttpResult::Left(HttpClientError::Error));
      return;
    }
    // The socket's family follows the address it connects to.
    tcp_->UseV6 = useV6_ || endPoint_->Family() == AF_INET6;
    tcp_->SetEndPoint(*endPoint_);
    socketOpen_ = true;
    GoTo(WorkerState::WaitingForRequest);
    tcp_->Begin();
  }

  std::optional<IPEndPoint> Resolve() {
    if (!anyFamily_) {
      const auto v4 = Tcp::GetHostAddress(host_, port_);
      if (v4.IsLeft()) return std::nullopt;
      if (v4.Right().Get().NonEmpty()) {
        Logger::Info("Pick up IPV4 address");
        return *v4.Right().Get();
      }
    }
    const auto any = Tcp::GetHostAddressTypeOf(host_, port_, AF_UNSPEC);
    if (any.IsRight() && any.Right().Get().NonEmpty()) return *any.Right().Get();
    Logger::Warn("HTTP: no address for {0}", host_);
    return std::nullopt;
  }

  void Send() {
    GoTo(WorkerState::WaitingForResponse);
    parser_.Begin();
    parser_.BodyHandler = current_->BodyHandler;
    tcp_->Tell(Self(), ToMsg(current_->ReqBytes));
  }

  void OnSocketWhileConnecting(SocketMessage event) {
    switch (event) {
      case SocketMessage::Connected:
        connected_ = true;
        if (current_) Send();
        break;
      case SocketMessage::Error:
        Deliver(HttpResult::Left(HttpClientError::Error));
        GoTo(WorkerState::WaitingDisconnection);
        break;
      case SocketMessage::Disconnected:
        Deliver(HttpResult::Left(HttpClientError::Disconnected));
        OnDisconnected();
        break;
      default:
        break;
    }
  }

  void OnSocketWhileWaiting(SocketMessage event) {
    switch (event) {
      case SocketMessage::Error:
        Deliver(HttpResult::Left(HttpClientError::Error));
        GoTo(WorkerState::WaitingDisconnection);
        break;
      case SocketMessage::Disconnected: {
        // A body that runs until the close is complete now.
        Option<HttpResponse> response = parser_.Finish();
        Deliver(response.NonEmpty() ? HttpResult::Right(std::move(*response))
                                    : HttpResult::Left(HttpClientError::Disconnected));
        OnDisconnected();
        break;
      }
      default:
        break;
    }
  }

  void OnBytes(const IO::ByteString& bytes) {
    parser_.Add(bytes);
    Either<std::string, Option<HttpResponse>> parsed = Either<std::string, Option<HttpResponse>>();
    try {
      parsed = parser_.Parse();
    } catch (const std::exception& e) {  // thrown by the request's body handler
      Logger::Error("HTTP: body handler failed: {0}", std::string(e.what()));
      parsed = Either<std::string, Option<HttpResponse>>::Left("body handler failed");
    }
    if (parsed.IsLeft()) {
      Logger::Warn("HTTP: unknown response: {0}", parsed.Left().Get());
      Deliver(HttpResult::Left(HttpClientError::UnknownResponse));
      StopSocket();
      return;
    }
    const Option<HttpResponse>& response = parsed.Right().Get();
    if (response.IsEmpty()) return;
    const bool close = HasCloseToken(response->Headers.Get("Connection"));
    Deliver(HttpResult::Right(*response));
    if (close) {
      Logger::Info("Connection close");
      StopSocket();
    } else {
      Logger::Info("Connection keep alive");
      GoTo(WorkerState::WaitingForRequest);
      Advance();
    }
  }

  void StopSocket() {
    if (!socketOpen_) {
      GoTo(WorkerState::Idle);
      Advance();
      return;
    }
    GoTo(WorkerState::WaitingDisconnection);
    tcp_->Stop();  // tells this worker `Disconnected`
  }

  void OnDisconnected() {
    socketOpen_ = false;
    connected_ = false;
    GoTo(WorkerState::Idle);
    Advance();
  }

  // Hands the result of the request in hand to its callback or receiver, then forgets it.
  void Deliver(HttpResult result) {
    if (!current_) return;
    const std::shared_ptr<const CallbackReq> request = std::move(current_);
    current_.reset();
    CancelTimer(kDeadlineTimer);
    DeliverResult(*request, std::move(result), client_, Self());
  }

  // The client joins this actor before it goes; only when the client is destroyed from this
  // actor's own thread (its last reference dropped in a callback) is the pointer cleared.
  HttpClient* client_;
  const std::string host_;
  const std::int32_t port_;
  const bool anyFamily_;
  const bool useV6_;
  const std::chrono::milliseconds timeout_;
  std::shared_ptr<Tcp> tcp_;
  std::optional<IPEndPoint> endPoint_;
  std::shared_ptr<const CallbackReq> current_;  // the request in hand
  std::deque<std::shared_ptr<const CallbackReq>> queue_;
  std::uint64_t sequence_ = 0;
  bool socketOpen_ = false;  // begun and not yet reported disconnected
  bool connected_ = false;
  bool disposed_ = false;
  HttpResposeParser parser_;
};

thread_local HttpClient::WorkerActor* HttpClient::WorkerActor::tCurrent = nullptr;

std::shared_ptr<HttpClient> HttpClient::Create(std::string host, std::int32_t port, bool useTls,
                                               bool useV6Address) {
  return std::shared_ptr<HttpClient>(new HttpClient(std::move(host), port, useTls, useV6Address));
}

std::shared_ptr<HttpClient> HttpClient::Https(std::string host, std::int32_t port,
                                              bool useV6Address) {
  return Create(std::move(host), port, true, useV6Address);
}

HttpClient::HttpClient(std::string host, std::int32_t port, bool useTls, bool useV6Address)
    : Host(std::move(host)), Port(port), IsHTTPS(useTls), anyFamily_(useV6Address) {}

HttpClient::~HttpClient() {
  Shutdown(true);
}

HttpRequest HttpClient::Get(std::string path) {
  HttpRequest request("GET", std::static_pointer_cast<HttpClient>(shared_from_this()),
                      std::move(path));
  // An IPv6 address literal is written in brackets, so that its colons are not the port's.
  const std::string host = Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
  request.Host = Port == 80 ? host : host + ":" + std::to_string(Port);
  return request;
}

HttpRequest HttpClient::Get(std::string path, HttpBodyHandler bodyHandler) {
  HttpRequest request = Get(std::move(path));
  request.BodyHandler = std::move(bodyHandler);
  return request;
}

HttpRequest HttpClient::Post(std::string path) {
  HttpRequest request = Get(std::move(path));
  request.Method = "POST";
  return request;
}

void HttpClient::Run() {
  std::lock_guard lock(mutex_);
  if (worker_ || disposed_) return;
  worker_ = ActorSystem::ActorOf(std::make_shared<WorkerActor>(*this));
  tcp_ = Tcp::Create(worker_.Ref());
  tcp_->UseV6 = UseV6;
  if (IsHTTPS) {
    auto adapter = TlsClientAdapter::Create();
    if (Validator) adapter->SetValidator(Validator);
    adapter->SetServerName(Host);
    tcp_->SetDelegate(adapter);
  }
  worker_->Tell(ToMsg(tcp_));
}

void HttpClient::Execute(std::shared_ptr<CallbackReq> request) {
  Run();
  {
    std::lock_guard lock(mutex_);
    if (!disposed_) {
      worker_->Tell(std::move(request));
      return;
    }
  }
  // Disposed: the request fails at once, where its result would have gone.
  DeliverResult(*request, HttpResult::Left(HttpClientError::Disconnected), this,
                ActorSystem::MainContext());
}

void HttpClient::Dispose() {
  Shutdown(false);
}

void HttpClient::Shutdown(bool destroyed) {
  ActorHandle worker;
  std::shared_ptr<Tcp> tcp;
  {
    std::lock_guard lock(mutex_);
    disposed_ = true;
    worker = std::move(worker_);
    tcp = tcp_;
  }
  if (!worker) return;
  // The worker first takes every request told before this, then fails them all as it stops.
  worker->Tell(ActorControlMessage::PoisonPill());
  WorkerActor::StopIfCurrent(worker.GetActor(), destroyed);
  worker.Join();  // at once on the worker's own thread
  tcp->SetHandler(nullptr);
  tcp->Stop();
}

void HttpClient::Polling() {
  Option<InnerMessage> envelope = Peek();
  if (envelope.IsEmpty()) return;
  Match(envelope->Message).Case<CallbackResult>([&](const CallbackResult& polled) {
    if (polled.Callback) polled.Callback(*this, polled.Result);
  });
}

ActorRefPtr HttpClient::Worker() const {
  std::lock_guard lock(mutex_);
  return worker_.Ref();
}

std::shared_ptr<Tcp> HttpClient::Socket() const {
  std::lock_guard lock(mutex_);
  return tcp_;
}

}  // namespace Zuq::Comm
