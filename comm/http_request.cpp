#include "comm/http_request.h"

#include <cstring>

#include "comm/errors.h"
#include "comm/http_client.h"

namespace Zuq::Comm {

namespace {

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && (c == '\0' || std::strchr("!#$%&'*+-.^_`|~", c) == nullptr)) return false;
  }
  return true;
}

void CheckHeader(std::string_view name, std::string_view value) {
  if (!IsToken(name)) throw GeneralError("Invalid HTTP header name");
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw GeneralError("HTTP header value holds CR, LF or NUL");
  }
}

void CheckStartLine(std::string_view method, std::string_view path) {
  if (!IsToken(method)) throw GeneralError("Invalid HTTP method");
  if (path.empty()) throw GeneralError("Empty HTTP path");
  for (unsigned char c : path) {
    if (c <= 0x20 || c == 0x7F) throw GeneralError("HTTP path holds a blank or control character");
  }
}

IO::ByteString Utf8(std::string_view text) {
  return IO::ByteString::CopyOf(text);
}

}  // namespace

HttpRequest::HttpRequest(std::string method, std::shared_ptr<HttpClient> client, std::string path)
    : Method(std::move(method)), Path(std::move(path)), Client(std::move(client)) {
  CheckStartLine(Method, Path);
  headers_.Set("User-Agent", "Mozilla/5.0 (TessaranRuntime IO)");
  headers_.Set("Host", "");
}

HttpRequest& HttpRequest::AddHeader(std::string name, std::string value) {
  CheckHeader(name, value);
  if (headers_.Contains(name)) throw GeneralError("HTTP header given twice: " + name);
  headers_.Set(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::SetHeader(std::string name, std::string value) {
  CheckHeader(name, value);
  headers_.Set(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::SetBody(const JValue& json) {
  AddHeader("Content-Type", "application/json; charset=UTF-8");
  Body = Some(Utf8(json.ToJsonString()));
  return *this;
}

HttpRequest& HttpRequest::SetBody(std::string_view text, bool isHtml) {
  AddHeader("Content-Type", isHtml ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
  Body = Some(Utf8(text));
  return *this;
}

std::string HttpRequest::PercentEscape(std::string_view text, std::string_view kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (alnum || (c != '\0' && kept.find(static_cast<char>(c)) != std::string_view::npos)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string HttpRequest::EscapeFormText(std::string_view text) {
  return PercentEscape(text, "-._~");
}

HttpRequest& HttpRequest::SetBody(const FormFields& fields) {
  AddHeader("Content-Type", "application/x-www-form-urlencoded");
  std::string text;
  for (const auto& field : fields) {
    if (!text.empty()) text += '&';
    text += EscapeFormText(field.First) + "=" + EscapeFormText(field.Second);
  }
  Body = Some(Utf8(text));
  return *this;
}

IO::ByteString HttpRequest::ToByteString() {
  CheckStartLine(Method, Path);
  std::string head = Method + " " + Path + " HTTP/1.1\r\n";
  if (PreSerializeDelegate) PreSerializeDelegate(*this);
  if (!Host.empty()) SetHeader("Host", Host);
  AddHeader("Content-Length", std::to_string(Body.NonEmpty() ? Body->Length() : 0));
  for (const auto& header : headers_) {
    CheckHeader(header.First, header.Second);
    head += header.First + ": " + header.Second + "\r\n";
  }
  head += "\r\n";
  IO::ByteString bytes = Utf8(head);
  if (Body.NonEmpty()) bytes.Add(*Body);
  return bytes;
}

void HttpRequest::Execute(Callback callback) {
  Queue(std::move(callback), nullptr, Client->UsePolling);
}

void HttpRequest::Execute(ActorRefPtr receiver) {
  Queue(nullptr, std::move(receiver), false);
}

void HttpRequest::Queue(Callback callback, ActorRefPtr receiver, bool polled) {
  auto request = std::make_shared<CallbackReq>();
  request->ReqBytes = ToByteString();
  request->Callback = std::move(callback);
  request->BodyHandler = BodyHandler;
  request->Receiver = std::move(receiver);
  request->Polled = polled;
  Client->Execute(std::move(request));
}

}  // namespace Zuq::Comm
