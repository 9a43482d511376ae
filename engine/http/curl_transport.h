#pragma once

// The run's HTTP transport: libcurl's multi interface, advanced without blocking from the
// world's platform phase (so no thread of its own). Every transfer verifies the peer and the host
// name, follows at most `redirectLimit` redirects (never from https to http), stops at the
// connect and total time-outs and at `bodyCap` bytes of body; each of these ends as a connection
// error. Only http and https URLs are fetched. Main thread only.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/http/http_request.h"

namespace Zuq::Engine {

class CurlTransport final : public IHttpTransport {
 public:
  explicit CurlTransport(HttpOptions options);
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void Begin(std::uint64_t id, const std::string& url, const HttpRequestLimits& limits) override;
  void Cancel(std::uint64_t id) override;
  void Poll(const Finished& finished) override;

  // Waits up to `timeout` for socket activity of a running transfer (for loops that would
  // otherwise spin between frames); returns at once when nothing runs.
  void WaitForActivity(std::chrono::milliseconds timeout);
  std::size_t Running() const { return transfers_.size(); }
  const HttpOptions& Options() const { return options_; }

 private:
  struct Transfer;
  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self);
  HttpResult Finish(Transfer& transfer, int code);

  HttpOptions options_;
  void* multi_ = nullptr;  // CURLM*
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
  std::map<void*, std::uint64_t> byHandle_;
};

}  // namespace Zuq::Engine
