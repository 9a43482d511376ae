#pragma once

// The values the HTTP client hands around: header lists, the response, the failures and the
// flag of a streamed body piece.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/byte_string.h"
#include "comm/either.h"
#include "comm/holder.h"
#include "comm/option.h"

namespace Zuq::Comm {

enum class HttpClientError : std::int32_t {
  Disconnected = 0,     // the connection ended before a response was complete
  Error = 1,            // connecting or receiving failed, or the host did not resolve
  Timeout = 2,          // no complete response within the request's deadline
  UnknownResponse = 3,  // the bytes received are no HTTP/1.1 response this client reads
};

std::string ToString(HttpClientError value);

enum class HttpBodyContinuityFlag : std::int32_t {
  Contiue = 0,  // more of the body follows
  Last = 1,     // the body is complete
};

// Receives the body of a response piece by piece: every piece with `Contiue`, then one empty
// piece with `Last` once the body is complete.
using HttpBodyHandler = std::function<void(const IO::ByteString&, HttpBodyContinuityFlag)>;

// Header fields in the order they were first set. Names compare without regard to case, as
// HTTP names do; the spelling first given is the one kept and sent.
class HttpHeaders {
 public:
  using Entry = Pair<std::string, std::string>;

  Option<std::string> Get(std::string_view name) const;
  bool Contains(std::string_view name) const;
  // Replaces the value of a field of that name in its place, or appends the field.
  void Set(std::string name, std::string value);

  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t Size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  static bool NameEquals(std::string_view a, std::string_view b);

 private:
  std::vector<Entry> entries_;
};

struct HttpResponse {
  std::int32_t Status = 0;
  HttpHeaders Headers;
  IO::ByteString Body;

  // "HttpResponse(200,[Content-Length: 2],ByteString(104, 105))".
  std::string ToString() const;
};

using HttpResult = Either<HttpClientError, HttpResponse>;

}  // namespace Zuq::Comm
