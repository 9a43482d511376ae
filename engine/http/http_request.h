#pragma once

// HTTP GET requests of scene code. A request is pollable (a routine can co_await it) and
// disposable: disposing or destroying it aborts a transfer still running. Transfers run in the
// world's transport (libcurl's multi interface in a run, a scripted one in tests), which the
// world polls without blocking in the platform phase of every frame; results are delivered there.
//
// Failures are logged with the URL's host only: paths and queries carry account tokens.
// Main thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zuq::Engine {

class EngineLog;
class World;

enum class HttpOutcome { InProgress, Success, ConnectionError, ProtocolError };
std::string_view ToString(HttpOutcome outcome);

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::InProgress;
  long status = 0;    // the HTTP status, 0 when none arrived
  std::string body;   // the body as received (also of an error status)
  std::string error;  // why it failed; empty on success
};

// Limits of one world's transfers.
struct HttpOptions {
  std::string caFile;  // PEM file of trusted roots; empty: the system's
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds totalTimeout{30'000};
  std::size_t bodyCap = 1 << 20;
  int redirectLimit = 5;
};

// Limits of one request, in place of the world's where set (a request that carries a token in
// its path follows no redirect, say).
struct HttpRequestLimits {
  std::optional<int> redirectLimit;
  std::optional<std::size_t> bodyCap;
  std::optional<std::chrono::milliseconds> totalTimeout;
};

// Where transfers run. Begin and Cancel never block; Poll advances every transfer without
// blocking and reports each one that finished (never a cancelled one).
class IHttpTransport {
 public:
  using Finished = std::function<void(std::uint64_t id, HttpResult result)>;
  virtual ~IHttpTransport() = default;
  virtual void Begin(std::uint64_t id, const std::string& url, const HttpRequestLimits& limits) = 0;
  virtual void Cancel(std::uint64_t id) = 0;
  virtual void Poll(const Finished& finished) = 0;
};

// The host of a URL ("127.0.0.1" of "https://user@127.0.0.1:8443/a?t=x"), for log lines.
std::string UrlHost(std::string_view url);
// Whether `url` starts with "http://" or "https://", in any case: the only pages the client hands
// to a browser.
bool IsHttpUrl(std::string_view url);

namespace detail {
struct HttpCore;
struct HttpRequestState;
}  // namespace detail

// The world's HTTP service: its transport and the requests in flight.
class Http {
 public:
  Http(World& world, std::unique_ptr<IHttpTransport> transport);
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // The world's service; made with a libcurl transport of default options when none was installed.
  static Http& Of(World& world);
  // Installs (or replaces) the world's service with this transport.
  static Http& Install(World& world, std::unique_ptr<IHttpTransport> transport);

  IHttpTransport& Transport();
  std::size_t InFlight() const;

 private:
  friend class HttpRequest;
  std::shared_ptr<detail::HttpCore> core_;
  std::uint64_t pollToken_ = 0;
  World& world_;
};

class HttpRequest {
 public:
  // Starts a GET on the current world's service (World::Current()).
  static HttpRequest Get(std::string url);
  static HttpRequest Get(World& world, std::string url, const HttpRequestLimits& limits = {});

  HttpRequest() = default;
  HttpRequest(HttpRequest&&) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept;
  ~HttpRequest() { Dispose(); }

  bool IsComplete() const;
  const HttpResult& Result() const;
  HttpOutcome Outcome() const { return Result().outcome; }
  long Status() const { return Result().status; }
  const std::string& Body() const { return Result().body; }
  const std::string& Error() const { return Result().error; }
  const std::string& Url() const;

  // Aborts a transfer still running (it then ends as a connection error, "aborted"); a finished
  // request keeps its result. Harmless twice.
  void Dispose();

 private:
  std::shared_ptr<detail::HttpRequestState> state_;
};

}  // namespace Zuq::Engine
