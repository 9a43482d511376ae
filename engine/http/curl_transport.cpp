#include "engine/http/curl_transport.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace Zuq::Engine {

namespace {

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Removes every occurrence of `secret` from `text`.
void Scrub(std::string& text, std::string_view secret) {
  if (secret.size() < 2) return;
  for (std::size_t at; (at = text.find(secret)) != std::string::npos;) {
    text.replace(at, secret.size(), "...");
  }
}

// The part of a URL after its authority: path, query and fragment, where tokens travel.
std::string_view PathAndQuery(std::string_view url) {
  std::size_t scheme = url.find("://");
  std::size_t from = scheme == std::string_view::npos ? 0 : scheme + 3;
  std::size_t at = url.find_first_of("/?#", from);
  return at == std::string_view::npos ? std::string_view{} : url.substr(at);
}

}  // namespace

struct CurlTransport::Transfer {
  CURL* easy = nullptr;
  std::string url;
  std::string body;
  std::size_t cap = 0;
  bool overCap = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

CurlTransport::CurlTransport(HttpOptions options) : options_(std::move(options)) {
  InitialiseCurlOnce();
  multi_ = curl_multi_init();
  if (!multi_) throw std::runtime_error("libcurl: cannot make a multi handle");
}

CurlTransport::~CurlTransport() {
  for (auto& [id, transfer] : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    curl_easy_cleanup(transfer->easy);
  }
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::size_t CurlTransport::Write(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  std::size_t bytes = size * count;
  if (transfer->body.size() + bytes > transfer->cap) {
    transfer->overCap = true;
    return 0;  // ends the transfer with a write error
  }
  transfer->body.append(data, bytes);
  return bytes;
}

void CurlTransport::Begin(std::uint64_t id, const std::string& url,
                          const HttpRequestLimits& limits) {
  auto transfer = std::make_unique<Transfer>();
  transfer->url = url;
  transfer->cap = limits.bodyCap.value_or(options_.bodyCap);
  int redirectLimit = limits.redirectLimit.value_or(options_.redirectLimit);
  std::chrono::milliseconds totalTimeout = limits.totalTimeout.value_or(options_.totalTimeout);
  CURL* easy = curl_easy_init();
  if (!easy) throw std::runtime_error("libcurl: cannot make an easy handle");
  transfer->easy = easy;
  bool https = url.starts_with("https://");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, redirectLimit > 0 ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(redirectLimit));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options_.connectTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->cap));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransport::Write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
  byHandle_[easy] = id;
  transfers_[id] = std::move(transfer);
}

void CurlTransport::Cancel(std::uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  // Removing the handle closes its connection at once.
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  byHandle_.erase(it->second->easy);
  curl_easy_cleanup(it->second->easy);
  transfers_.erase(it);
}

void CurlTransport::Poll(const Finished& finished) {
  if (transfers_.empty()) return;
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  std::vector<std::pair<std::uint64_t, HttpResult>> done;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto handle = byHandle_.find(message->easy_handle);
    if (handle == byHandle_.end()) continue;
    std::uint64_t id = handle->second;
    Transfer& transfer = *transfers_.at(id);
    done.emplace_back(id, Finish(transfer, message->data.result));
  }
  for (auto& [id, result] : done) {
    Cancel(id);  // frees the handle
    finished(id, std::move(result));
  }
}

HttpResult CurlTransport::Finish(Transfer& transfer, int code) {
  HttpResult result;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  result.status = status;
  result.body = std::move(transfer.body);
  auto curlCode = static_cast<CURLcode>(code);
  if (curlCode == CURLE_OK) {
    if (status >= 400) {
      result.outcome = HttpOutcome::ProtocolError;
      result.error = "HTTP/1.1 " + std::to_string(status);
    } else {
      result.outcome = HttpOutcome::Success;
    }
    return result;
  }
  result.outcome = HttpOutcome::ConnectionError;
  if (transfer.overCap || curlCode == CURLE_FILESIZE_EXCEEDED) {
    result.error = "body over " + std::to_string(transfer.cap) + " bytes";
  } else {
    result.error = curl_easy_strerror(curlCode);
    if (transfer.errorBuffer[0] != '\0') result.error += std::string(": ") + transfer.errorBuffer;
  }
  Scrub(result.error, transfer.url);
  Scrub(result.error, PathAndQuery(transfer.url));
  return result;
}

void CurlTransport::WaitForActivity(std::chrono::milliseconds timeout) {
  if (transfers_.empty()) return;
  int events = 0;
  curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(timeout.count()),
                  &events);
}

}  // namespace Zuq::Engine
