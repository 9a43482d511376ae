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
        _client(&client),
        _host(client.Host),
        _port(client.Port),
        _anyFamily(client._anyFamily),
        _useV6(client.UseV6),
        _timeout(client.RequestTimeout) {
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
    while (!_queue.empty()) {
      _current = std::move(_queue.front());
      _queue.pop_front();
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
    tCurrent->_disposed = true;
    if (destroyed) tCurrent->_client = nullptr;
  }

 private:
  static thread_local WorkerActor* tCurrent;

  // What every state does with the socket, a new request and a deadline.
  Matcher Common(const Msg& message) {
    return Match(message)
        .Case<std::shared_ptr<Tcp>>([&](const std::shared_ptr<Tcp>& tcp) { _tcp = tcp; })
        .Case<CallbackReq>([&](const std::shared_ptr<const CallbackReq>& request) {
          _queue.push_back(request);
          Advance();
        })
        .Case<RequestDeadline>([&](const RequestDeadline& deadline) {
          if (!_current || deadline.Sequence != _sequence) return;
          Logger::Warn("HTTP: no response within {0} ms", _timeout.count());
          Deliver(HttpResult::Left(HttpClientError::Timeout));
          StopSocket();
        });
  }

  // Takes up the next waiting request when the connection is free for it.
  void Advance() {
    if (_disposed) return;
    while (!_current && !_queue.empty()) {
      const WorkerState state = State();
      const bool idle = state == WorkerState::Idle;
      const bool ready = state == WorkerState::WaitingForRequest && _connected;
      if (!idle && !ready) return;
      _current = std::move(_queue.front());
      _queue.pop_front();
      ++_sequence;
      SetTimer(kDeadlineTimer, MakeMsg<RequestDeadline>(_sequence),
               static_cast<int>(std::clamp<std::int64_t>(_timeout.count(), 1, INT32_MAX)), false);
      if (ready) {
        Send();
      } else {
        Connect();
      }
    }
  }

  void Connect() {
    if (!_tcp) {
      Deliver(HttpResult::Left(HttpClientError::Error));
      return;
    }
    if (!_endPoint) _endPoint = Resolve();
    if (!_endPoint) {
      Deliver(HttpResult::Left(HttpClientError::Error));
      return;
    }
    // The socket's family follows the address it connects to.
    _tcp->UseV6 = _useV6 || _endPoint->Family() == AF_INET6;
    _tcp->SetEndPoint(*_endPoint);
    _socketOpen = true;
    GoTo(WorkerState::WaitingForRequest);
    _tcp->Begin();
  }

  std::optional<IPEndPoint> Resolve() {
    if (!_anyFamily) {
      const auto v4 = Tcp::GetHostAddress(_host, _port);
      if (v4.IsLeft()) return std::nullopt;
      if (v4.Right().Get().NonEmpty()) {
        Logger::Info("Pick up IPV4 address");
        return *v4.Right().Get();
      }
    }
    const auto any = Tcp::GetHostAddressTypeOf(_host, _port, AF_UNSPEC);
    if (any.IsRight() && any.Right().Get().NonEmpty()) return *any.Right().Get();
    Logger::Warn("HTTP: no address for {0}", _host);
    return std::nullopt;
  }

  void Send() {
    GoTo(WorkerState::WaitingForResponse);
    _parser.Begin();
    _parser.BodyHandler = _current->BodyHandler;
    _tcp->Tell(Self(), ToMsg(_current->ReqBytes));
  }

  void OnSocketWhileConnecting(SocketMessage event) {
    switch (event) {
      case SocketMessage::Connected:
        _connected = true;
        if (_current) Send();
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
        Option<HttpResponse> response = _parser.Finish();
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
    _parser.Add(bytes);
    Either<std::string, Option<HttpResponse>> parsed = Either<std::string, Option<HttpResponse>>();
    try {
      parsed = _parser.Parse();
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
    if (!_socketOpen) {
      GoTo(WorkerState::Idle);
      Advance();
      return;
    }
    GoTo(WorkerState::WaitingDisconnection);
    _tcp->Stop();  // tells this worker `Disconnected`
  }

  void OnDisconnected() {
    _socketOpen = false;
    _connected = false;
    GoTo(WorkerState::Idle);
    Advance();
  }

  // Hands the result of the request in hand to its callback or receiver, then forgets it.
  void Deliver(HttpResult result) {
    if (!_current) return;
    const std::shared_ptr<const CallbackReq> request = std::move(_current);
    _current.reset();
    CancelTimer(kDeadlineTimer);
    DeliverResult(*request, std::move(result), _client, Self());
  }

  // The client joins this actor before it goes; only when the client is destroyed from this
  // actor's own thread (its last reference dropped in a callback) is the pointer cleared.
  HttpClient* _client;
  const std::string _host;
  const std::int32_t _port;
  const bool _anyFamily;
  const bool _useV6;
  const std::chrono::milliseconds _timeout;
  std::shared_ptr<Tcp> _tcp;
  std::optional<IPEndPoint> _endPoint;
  std::shared_ptr<const CallbackReq> _current;  // the request in hand
  std::deque<std::shared_ptr<const CallbackReq>> _queue;
  std::uint64_t _sequence = 0;
  bool _socketOpen = false;  // begun and not yet reported disconnected
  bool _connected = false;
  bool _disposed = false;
  HttpResposeParser _parser;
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
    : Host(std::move(host)), Port(port), IsHTTPS(useTls), _anyFamily(useV6Address) {}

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
  std::lock_guard lock(_mutex);
  if (_worker || _disposed) return;
  _worker = ActorSystem::ActorOf(std::make_shared<WorkerActor>(*this));
  _tcp = Tcp::Create(_worker.Ref());
  _tcp->UseV6 = UseV6;
  if (IsHTTPS) {
    auto adapter = TlsClientAdapter::Create();
    if (Validator) adapter->SetValidator(Validator);
    adapter->SetServerName(Host);
    _tcp->SetDelegate(adapter);
  }
  _worker->Tell(ToMsg(_tcp));
}

void HttpClient::Execute(std::shared_ptr<CallbackReq> request) {
  Run();
  {
    std::lock_guard lock(_mutex);
    if (!_disposed) {
      _worker->Tell(std::move(request));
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
    std::lock_guard lock(_mutex);
    _disposed = true;
    worker = std::move(_worker);
    tcp = _tcp;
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
  std::lock_guard lock(_mutex);
  return _worker.Ref();
}

std::shared_ptr<Tcp> HttpClient::Socket() const {
  std::lock_guard lock(_mutex);
  return _tcp;
}

}  // namespace Zuq::Comm
