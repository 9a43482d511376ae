#pragma once

// A transport for tests: each URL answers with a scripted result after a number of platform
// phases; the requests and cancellations it saw are logged in order. A URL without a script
// ends as a connection error at the next poll.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/http/http_request.h"

namespace Zuq::Engine {

class ScriptedTransport final : public IHttpTransport {
 public:
  // Later requests of `url` finish with `result` in their `afterFrames`-th poll (at least 1).
  void Script(std::string url, HttpResult result, int afterFrames = 1);

  void Begin(std::uint64_t id, const std::string& url, const HttpRequestLimits& limits) override;
  void Cancel(std::uint64_t id) override;
  void Poll(const Finished& finished) override;

  // URLs in the order they were requested, and the URLs of cancelled requests.
  const std::vector<std::string>& Requests() const { return requests_; }
  const std::vector<std::string>& Cancels() const { return cancels_; }
  std::size_t Pending() const { return pending_.size(); }

 private:
  struct Scripted {
    HttpResult result;
    int afterFrames;
  };
  struct Running {
    std::string url;
    HttpResult result;
    int framesLeft;
  };
  std::map<std::string, Scripted, std::less<>> scripts_;
  std::map<std::uint64_t, Running> pending_;
  std::vector<std::string> requests_;
  std::vector<std::string> cancels_;
};

}  // namespace Zuq::Engine
