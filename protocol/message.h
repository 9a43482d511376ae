#pragma once

// The message classes' common shape: a Request or Response header (command id, timestamp and,
// for responses, result status) followed by the fields declared with ZQ_FIELDS. How to declare a
// message is described at the top of protocol/wire.h.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "comm/message.h"
#include "protocol/wire.h"

namespace Zuqg::Protocol {

// A family's limited string of N characters (Api::String24, Login::String2): one class per
// family and limit, all made from this template.
template <std::int32_t N, class OfFamily>
class LimitedStringOf final : public IO::LimitedString<N> {
 public:
  using IO::LimitedString<N>::LimitedString;
};

// The result codes that every family's servers share; a family's ResultStatus adds its own.
struct CommonResultStatus {
  static constexpr std::int16_t Success = 0;
  static constexpr std::int16_t Failure = 1;
  static constexpr std::int16_t Busy = 8;
  static constexpr std::int16_t Denied = 9;
  static constexpr std::int16_t Canceled = 10;
  static constexpr std::int16_t AlreadyExists = 1002;
  static constexpr std::int16_t NotFound = 1003;
  static constexpr std::int16_t InvalidParameter = 1004;
  static constexpr std::int16_t TimeOut = 1005;
  static constexpr std::int16_t InvalidRequest = 1006;
};

// A string literal usable as a template argument: the class and operation names.
template <std::size_t N>
struct FixedString {
  char chars[N]{};
  constexpr FixedString(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT
  constexpr std::string_view View() const { return {chars, N - 1}; }
};

template <FixedString A, FixedString B>
struct JoinedName {
  static constexpr auto Make() {
    std::array<char, A.View().size() + 1 + B.View().size()> out{};
    std::copy_n(A.View().data(), A.View().size(), out.begin());
    out[A.View().size()] = '.';
    std::copy_n(B.View().data(), B.View().size(), out.begin() + A.View().size() + 1);
    return out;
  }
  static constexpr auto kChars = Make();
  static constexpr std::string_view kView{kChars.data(), kChars.size()};
};

enum class MessageKind { Request, Response, ErrorResponse };

// What every message class tells about itself beyond the Request/Response base: its name, for
// the package id of an error code and for log lines. Reached from a Response by dynamic_cast.
class MessageInfo {
 public:
  // "LoginWithServerTimeRequest".
  virtual std::string_view ClassName() const = 0;
  // The namespace, a dot and the class name: "Zuqg.Protocol.Login.LoginWithServerTimeRequest".
  virtual std::string_view FullName() const = 0;

 protected:
  MessageInfo() = default;
  MessageInfo(const MessageInfo&) = default;
  MessageInfo& operator=(const MessageInfo&) = default;
  ~MessageInfo() = default;
};

// A one-line text of a message for logs: class, command id, timestamp and status. Field values
// never appear, so no account key, GUID or token can reach a log through it.
std::string Describe(const ::Zuq::Comm::Request& message);

namespace Wire {

// The header and fields shared by the three kinds below.
template <class Self, class Fam, std::uint16_t Id, FixedString Name, class Base, MessageKind K>
class MessageBase : public Base, public MessageInfo {
 public:
  using Family = Fam;
  static constexpr std::uint16_t kCmdId = Id;
  static constexpr MessageKind kKind = K;
  static constexpr std::string_view kClassName = Name.View();
  static constexpr std::string_view kFullName = JoinedName<Fam::kNamespace, Name>::kView;

  // A message without fields keeps these; ZQ_FIELDS in the class hides them.
  auto Fields() { return std::tuple<>(); }
  auto Fields() const { return std::tuple<>(); }
  static constexpr std::string_view kFieldNames = "";

  std::int16_t CmdId() const final { return static_cast<std::int16_t>(Id); }
  std::string_view ClassName() const final { return kClassName; }
  std::string_view FullName() const final { return kFullName; }
  // The header-only line of Describe: no field value, so no key or token, reaches a log.
  std::string ToString() const override { return Describe(*this); }

  // The header fields, one at a time (the decoder reads a response's header before it knows
  // whether the body follows).
  static std::int64_t ReadHeaderTimestamp(Reader& r) {
    return ReadHeader<std::int64_t>(r, "Timestamp");
  }
  static std::int16_t ReadHeaderStatus(Reader& r) {
    return ReadHeader<std::int16_t>(r, "ResultStatus");
  }

  // The header, then the fields in wire order. Throws EncodeError naming this class and the
  // field when a field cannot be written.
  IO::ByteString ToByteString() const override {
    const auto& self = static_cast<const Self&>(*this);
    if constexpr (FieldCount<Self> == 0) {
      return Base::ToByteString();
    } else {
      Writer body;
      try {
        WriteFields(body, self.Fields(), Self::kFieldNames);
      } catch (WireError& e) {
        e.Within(kFullName);
        throw;
      }
      return Base::ToByteString() + std::move(body).Take();
    }
  }

 protected:
  using Base::Base;

  static void ReadInto(Reader& r, Self& m) {
    try {
      ReadFields(r, m.Fields(), Self::kFieldNames);
    } catch (WireError& e) {
      e.Within(kFullName);
      throw;
    }
  }

 private:
  template <class T>
  static T ReadHeader(Reader& r, std::string_view field) {
    try {
      T v{};
      Codec<T>::Read(r, v);
      return v;
    } catch (...) {
      RethrowAsDecodeError(r, std::string(kFullName) + "." + std::string(field));
    }
  }
};

}  // namespace Wire

template <class Self, class Fam, std::uint16_t Id, FixedString Name>
class RequestMessage
    : public Wire::MessageBase<Self, Fam, Id, Name, ::Zuq::Comm::Request, MessageKind::Request> {
  using Base = Wire::MessageBase<Self, Fam, Id, Name, ::Zuq::Comm::Request, MessageKind::Request>;

 public:
  // The constructor from values: the timestamp (the request id), then every field in wire order.
  template <class... A>
  static std::shared_ptr<Self> Make(std::int64_t timestamp, A&&... fields) {
    auto m = std::make_shared<Self>();
    m->Timestamp(timestamp);
    Wire::Assign(m->Fields(), std::forward<A>(fields)...);
    return m;
  }
  // The constructor from a reader standing after the command id: the timestamp, then the fields.
  static std::shared_ptr<Self> Read(IO::ByteStringReader& r) {
    auto m = std::make_shared<Self>();
    m->Timestamp(Base::ReadHeaderTimestamp(r));
    Base::ReadInto(r, *m);
    return m;
  }

 protected:
  RequestMessage() : Base(std::int64_t{0}) {}
};

template <class Self, class Fam, std::uint16_t Id, FixedString Name,
          MessageKind K = MessageKind::Response>
class ResponseMessage : public Wire::MessageBase<Self, Fam, Id, Name, ::Zuq::Comm::Response, K> {
  using Base = Wire::MessageBase<Self, Fam, Id, Name, ::Zuq::Comm::Response, K>;

 public:
  // The constructor from values: timestamp, result status, then every field in wire order.
  template <class... A>
  static std::shared_ptr<Self> Make(std::int64_t timestamp, std::int16_t status, A&&... fields) {
    auto m = std::make_shared<Self>();
    m->Timestamp(timestamp);
    m->ResultStatus(status);
    Wire::Assign(m->Fields(), std::forward<A>(fields)...);
    return m;
  }
  // The decoder's form once it has read the header itself: the fields only.
  static std::shared_ptr<Self> ReadBody(std::int64_t timestamp, std::int16_t status,
                                        IO::ByteStringReader& r) {
    auto m = std::make_shared<Self>();
    m->Timestamp(timestamp);
    m->ResultStatus(status);
    Base::ReadInto(r, *m);
    return m;
  }
  // The constructor from a reader standing after the command id: header, then the fields.
  static std::shared_ptr<Self> Read(IO::ByteStringReader& r) {
    const std::int64_t timestamp = Base::ReadHeaderTimestamp(r);
    const std::int16_t status = Base::ReadHeaderStatus(r);
    return ReadBody(timestamp, status, r);
  }

 protected:
  ResponseMessage() : Base(std::int64_t{0}, std::int16_t{0}) {}
};

// The header-only reply to a command whose result status is not 0.
template <class Self, class Fam, std::uint16_t Id, FixedString Name>
class ErrorResponseMessage
    : public ResponseMessage<Self, Fam, Id, Name, MessageKind::ErrorResponse> {};

}  // namespace Zuqg::Protocol

// Open a message class; `Family` is looked up in the enclosing namespace.
#define ZQ_REQUEST(Name, Id) \
  struct Name final : ::Zuqg::Protocol::RequestMessage<Name, Family, Id, #Name>
#define ZQ_RESPONSE(Name, Id) \
  struct Name final : ::Zuqg::Protocol::ResponseMessage<Name, Family, Id, #Name>
#define ZQ_ERROR_RESPONSE(Name, Id) \
  struct Name final : ::Zuqg::Protocol::ErrorResponseMessage<Name, Family, Id, #Name> {}
