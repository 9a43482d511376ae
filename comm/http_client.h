#pragma once

// A small HTTP/1.1 client over the framework's own socket actor, optionally inside TLS. Its
// worker actor sends one request at a time over a kept-alive connection; requests made while
// one is in flight wait their turn. Every request ends in exactly one result: the response, or
// the failure (`Disconnected`, `Error`, `Timeout` after its deadline, `UnknownResponse`).
//
//   auto client = HttpClient::Create("127.0.0.1", 8080, false, false);
//   client->Get("/a?b=1").Execute([](HttpClient&, const HttpResult& result) { ... });
//
// Threads: the worker has its own thread, which also resolves the host name, so no call here
// waits for the network. Callbacks run on the worker's thread, or, with `UsePolling`, on the
// thread that calls `Polling`. The client owns the worker and the socket: `Dispose` (or the
// destructor) stops both, and every request still waiting then gets `Disconnected`.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "comm/actor.h"
#include "comm/certificate_validator.h"
#include "comm/http_request.h"
#include "comm/tcp.h"
#include "comm/timer_service.h"

namespace Zuq::Comm {

// A request as the worker takes it: its bytes and where its result goes.
class CallbackReq : public Object {
 public:
  IO::ByteString ReqBytes;
  HttpRequest::Callback Callback;
  HttpBodyHandler BodyHandler;
  ActorRefPtr Receiver;
  // The result goes to the client's own mailbox for `Polling` (held apart from `Receiver` so
  // that a waiting request does not keep its client alive).
  bool Polled = false;
};

// What a polling client's mailbox holds: a result and the callback it is for.
class CallbackResult : public Object {
 public:
  CallbackResult(HttpRequest::Callback callback, HttpResult result)
      : Callback(std::move(callback)), Result(std::move(result)) {}
  HttpRequest::Callback Callback;
  HttpResult Result;
};

enum class WorkerState : std::int32_t {
  Idle = 0,                  // no connection
  WaitingForRequest = 1,     // connecting, or connected with nothing in flight
  WaitingForResponse = 2,    // a request is sent
  WaitingForBody = 3,        // unused
  WaitingDisconnection = 4,  // the socket is being stopped
};

class HttpClient : public ContextActorRef {
 public:
  // `useV6Address` picks the host's first address of any family instead of its first IPv4
  // one; the name is resolved on the worker's thread when the first request connects.
  static std::shared_ptr<HttpClient> Create(std::string host, std::int32_t port, bool useTls,
                                            bool useV6Address);
  static std::shared_ptr<HttpClient> Https(std::string host, std::int32_t port, bool useV6Address);
  ~HttpClient() override;

  const std::string Host;
  const std::int32_t Port;
  const bool IsHTTPS;

  // Settings, read by `Run`.
  std::shared_ptr<CertificateValidator> Validator;  // the TLS adapter's default when null
  bool UseV6 = false;                               // a dual-stack IPv6 socket
  bool UsePolling = false;  // results wait in this client's mailbox for `Polling`
  // How long a request may take from being taken up to its complete response.
  std::chrono::milliseconds RequestTimeout{30000};
  std::shared_ptr<TimerService> Timers = TimerService::Default();

  HttpRequest Get(std::string path);
  HttpRequest Get(std::string path, HttpBodyHandler bodyHandler);
  HttpRequest Post(std::string path);

  // Starts the worker and makes the socket; once per client, later calls do nothing.
  void Run();
  // Stops the worker (failing every waiting request with `Disconnected`) and the socket. May be
  // called from a callback; it then returns at once and the worker ends after that callback.
  void Dispose();
  // Takes at most one message from this client's mailbox and runs the callback of a result.
  void Polling();
  ActorRefPtr Worker() const;
  std::shared_ptr<Tcp> Socket() const;

 private:
  friend class HttpRequest;
  class WorkerActor;

  HttpClient(std::string host, std::int32_t port, bool useTls, bool useV6Address);
  void Execute(std::shared_ptr<CallbackReq> request);
  void Shutdown(bool destroyed);
  static void DeliverResult(const CallbackReq& request, HttpResult result, HttpClient* client,
                            const ActorRefPtr& sender);

  const bool anyFamily_;
  mutable std::mutex mutex_;  // guards the three fields below
  ActorHandle worker_;
  std::shared_ptr<Tcp> tcp_;
  bool disposed_ = false;
};

}  // namespace Zuq::Comm
