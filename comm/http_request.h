#pragma once

// One HTTP/1.1 request of an `HttpClient`: made by the client's `Get` or `Post`, given headers
// and a body, then executed once.
//
// Nothing a caller passes can split the request: the path, header names and header values are
// checked as they are set (and again when the request is written), and a form body escapes
// every name and value.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/actor.h"
#include "comm/http_message.h"
#include "comm/json.h"

namespace Zuq::Comm {

class HttpClient;

class HttpRequest {
 public:
  using FormFields = std::vector<Pair<std::string, std::string>>;
  using Callback = std::function<void(HttpClient&, const HttpResult&)>;

  // Headers "User-Agent" and "Host" (empty), in that order. Throws GeneralError for a method
  // that is not a token or a path that holds a blank or a control character.
  HttpRequest(std::string method, std::shared_ptr<HttpClient> client, std::string path);

  std::string Method;
  std::string Host;  // the "Host" header's value when the request is written
  std::string Path;  // with its query
  Option<IO::ByteString> Body;
  // Runs when the request is written, after its start line (a signer adds its header here).
  std::function<void(HttpRequest&)> PreSerializeDelegate;
  // Receives the response's body piece by piece instead of its `Body`.
  HttpBodyHandler BodyHandler;
  std::shared_ptr<HttpClient> Client;

  const HttpHeaders& Headers() const { return headers_; }
  // Adds a header; throws GeneralError when a header of that name is there already, or when
  // the name is not a token or the value holds CR, LF or NUL.
  HttpRequest& AddHeader(std::string name, std::string value);
  // As AddHeader, replacing the value of a header of that name in its place.
  HttpRequest& SetHeader(std::string name, std::string value);

  // JSON text, "application/json; charset=UTF-8".
  HttpRequest& SetBody(const JValue& json);
  // "text/html; charset=UTF-8" or "text/plain; charset=UTF-8".
  HttpRequest& SetBody(std::string_view text, bool isHtml);
  // "application/x-www-form-urlencoded": name=value pairs joined by "&", each name and value
  // percent-escaped so that neither can add a field.
  HttpRequest& SetBody(const FormFields& fields);

  // The request as sent: start line, header lines (with "Content-Length" added), blank line,
  // body. Adds "Content-Length", so a second call throws GeneralError.
  IO::ByteString ToByteString();

  // Runs the client and queues the request; the callback gets the result on the client's
  // worker thread, or on the thread that calls `Polling` when the client uses polling.
  void Execute(Callback callback);
  // As above; the receiver is told the `HttpResult`.
  void Execute(ActorRefPtr receiver);

  // `text` with every byte other than A-Z, a-z, 0-9 and "-._~" written as %XX.
  static std::string EscapeFormText(std::string_view text);
  // `text` with every byte other than A-Z, a-z, 0-9 and those in `kept` written as %XX
  // (upper-case hexadecimal).
  static std::string PercentEscape(std::string_view text, std::string_view kept);

 private:
  void Queue(Callback callback, ActorRefPtr receiver, bool polled);

  HttpHeaders headers_;
};

}  // namespace Zuq::Comm
