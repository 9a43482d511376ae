#include "comm/http_message.h"

#include <algorithm>

namespace Zuq::Comm {

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string ToString(HttpClientError value) {
  switch (value) {
    case HttpClientError::Disconnected:
      return "Disconnected";
    case HttpClientError::Error:
      return "Error";
    case HttpClientError::Timeout:
      return "Timeout";
    case HttpClientError::UnknownResponse:
      return "UnknownResponse";
  }
  return std::to_string(static_cast<std::int32_t>(value));
}

bool HttpHeaders::NameEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

Option<std::string> HttpHeaders::Get(std::string_view name) const {
  for (const Entry& e : entries_) {
    if (NameEquals(e.First, name)) return Some(e.Second);
  }
  return None;
}

bool HttpHeaders::Contains(std::string_view name) const {
  return Get(name).NonEmpty();
}

void HttpHeaders::Set(std::string name, std::string value) {
  for (Entry& e : entries_) {
    if (NameEquals(e.First, name)) {
      e.Second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(name), std::move(value));
}

std::string HttpResponse::ToString() const {
  std::string headers = "[";
  for (const auto& e : Headers) {
    if (headers.size() > 1) headers += ", ";
    headers += e.First + ": " + e.Second;
  }
  headers += "]";
  return "HttpResponse(" + std::to_string(Status) + "," + headers + "," + Body.ToString() + ")";
}

}  // namespace Zuq::Comm
