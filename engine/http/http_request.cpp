#include "engine/http/http_request.h"

#include <stdexcept>

#include "engine/http/curl_transport.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace detail {

struct HttpRequestState {
  std::uint64_t id = 0;
  std::string url;
  HttpResult result;
  std::weak_ptr<HttpCore> core;
};

// Shared with the requests, so a request that outlives its world's service still disposes safely.
struct HttpCore {
  std::unique_ptr<IHttpTransport> transport;
  EngineLog* log = nullptr;
  std::map<std::uint64_t, std::weak_ptr<HttpRequestState>> inFlight;
  std::uint64_t nextId = 0;

  void Deliver(std::uint64_t id, HttpResult result) {
    auto it = inFlight.find(id);
    if (it == inFlight.end()) return;
    std::shared_ptr<HttpRequestState> state = it->second.lock();
    inFlight.erase(it);
    if (!state) return;
    if (result.outcome == HttpOutcome::ConnectionError) {
      log->Warning("HTTP GET to " + UrlHost(state->url) + " failed: " + result.error);
    } else if (result.outcome == HttpOutcome::ProtocolError) {
      log->Warning("HTTP GET to " + UrlHost(state->url) + " answered " +
                   std::to_string(result.status));
    }
    state->result = std::move(result);
  }
};

}  // namespace detail

std::string_view ToString(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::InProgress:
      return "in progress";
    case HttpOutcome::Success:
      return "success";
    case HttpOutcome::ConnectionError:
      return "connection error";
    case HttpOutcome::ProtocolError:
      return "protocol error";
  }
  return "unknown";
}

std::string UrlHost(std::string_view url) {
  std::size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    std::size_t close = rest.find(']');
    return std::string(rest.substr(1, close == std::string_view::npos ? rest.npos : close - 1));
  }
  return std::string(rest.substr(0, rest.find(':')));
}

bool IsHttpUrl(std::string_view url) {
  auto startsWithNoCase = [url](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWithNoCase("https://") || startsWithNoCase("http://");
}

// ---------------------------------------------------------------- service

Http::Http(World& world, std::unique_ptr<IHttpTransport> transport)
    : core_(std::make_shared<detail::HttpCore>()), world_(world) {
  if (!transport) throw std::invalid_argument("an HTTP service needs a transport");
  core_->transport = std::move(transport);
  core_->log = &world.Log();
  pollToken_ = world.FrameHook(FramePhase::PlatformPoll).Add([core = core_.get()] {
    core->transport->Poll(
        [core](std::uint64_t id, HttpResult result) { core->Deliver(id, std::move(result)); });
  });
}

Http::~Http() {
  world_.FrameHook(FramePhase::PlatformPoll).Remove(pollToken_);
  for (auto& [id, weak] : core_->inFlight) {
    core_->transport->Cancel(id);
    if (auto state = weak.lock()) {
      state->result = {HttpOutcome::ConnectionError, 0, {}, "aborted"};
    }
  }
  core_->inFlight.clear();
}

Http& Http::Of(World& world) {
  if (Http* http = world.FindService<Http>()) return *http;
  return Install(world, std::make_unique<CurlTransport>(HttpOptions{}));
}

Http& Http::Install(World& world, std::unique_ptr<IHttpTransport> transport) {
  return world.SetService(std::make_unique<Http>(world, std::move(transport)));
}

IHttpTransport& Http::Transport() {
  return *core_->transport;
}

std::size_t Http::InFlight() const {
  return core_->inFlight.size();
}

// ---------------------------------------------------------------- requests

HttpRequest HttpRequest::Get(std::string url) {
  return Get(World::Current(), std::move(url));
}

HttpRequest HttpRequest::Get(World& world, std::string url, const HttpRequestLimits& limits) {
  Http& http = Http::Of(world);
  HttpRequest request;
  request.state_ = std::make_shared<detail::HttpRequestState>();
  request.state_->id = ++http.core_->nextId;
  request.state_->url = std::move(url);
  request.state_->core = http.core_;
  http.core_->inFlight.emplace(request.state_->id, request.state_);
  http.core_->transport->Begin(request.state_->id, request.state_->url, limits);
  return request;
}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    Dispose();
    state_ = std::move(other.state_);
  }
  return *this;
}

bool HttpRequest::IsComplete() const {
  return !state_ || state_->result.outcome != HttpOutcome::InProgress;
}

const HttpResult& HttpRequest::Result() const {
  static const HttpResult kNone{HttpOutcome::ConnectionError, 0, {}, "no request"};
  return state_ ? state_->result : kNone;
}

const std::string& HttpRequest::Url() const {
  static const std::string kEmpty;
  return state_ ? state_->url : kEmpty;
}

void HttpRequest::Dispose() {
  if (!state_ || state_->result.outcome != HttpOutcome::InProgress) return;
  if (auto core = state_->core.lock()) {
    core->inFlight.erase(state_->id);
    core->transport->Cancel(state_->id);
  }
  state_->result = {HttpOutcome::ConnectionError, 0, {}, "aborted"};
}

}  // namespace Zuq::Engine
