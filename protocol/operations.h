#pragma once

// The operation tables: per family, one compile-time list of its operations (request, response,
// error response or none) and one of its server pushes. Decoders, sessions, bindings and test
// servers iterate these lists instead of restating them.
//
// A family declares its tables once as X-macros, one row per operation, so that code which needs
// one named member per operation (a session method, a callback setter) can expand them too:
//
//   #define ZUQ_LOGIN_OPERATIONS(X) (a backslash ends each line)
//     X(Login, LoginRequest, LoginResponse, LoginErrorResponse)
//     X(RegisterMyBasicInformation, RegisterMyBasicInformationRequest,
//       RegisterMyBasicInformationResponse, NoErrorResponse)
//   #define ZUQ_LOGIN_PUSHES(X)             // X(OnClientBytes, ClientBytesResponse, Dispatch)
//   namespace Ops { ZUQ_LOGIN_OPERATIONS(ZQ_OPERATION_ALIAS) }       // Ops::Login, ...
//   using Operations = OperationList<void ZUQ_LOGIN_OPERATIONS(ZQ_OPERATION)>;
//   using Pushes = OperationList<void ZUQ_LOGIN_PUSHES(ZQ_PUSH)>;
//   static_assert(CheckTable<Operations, Pushes>());
//
// and then iterates them:   Operations::ForEach([]<class Op>() { ... Op::Request ... });

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "comm/byte_string_reader.h"
#include "comm/message.h"
#include "comm/option.h"
#include "protocol/message.h"

namespace Zuqg::Protocol {

using ::Zuq::Comm::Option;

// The error-response column of an operation without one.
struct NoErrorResponse {};

// How the decoder treats a response id's result status.
enum class ResponseDecoding {
  // A status other than 0 gives the header-only error response; 0 gives the response's body.
  ErrorResponseUnlessZero,
  // The one response class, body read whatever the status.
  BodyWhateverStatus,
  // The one response class, which has no body, whatever the status.
  HeaderWhateverStatus,
};

template <class Resp>
inline constexpr ResponseDecoding kOwnDecoding =
    Wire::FieldCount<Resp> != 0 ? ResponseDecoding::BodyWhateverStatus
                                : ResponseDecoding::HeaderWhateverStatus;

template <FixedString Name, class Req, class Resp, class Err>
struct Operation {
  static constexpr std::string_view kName = Name.View();
  using Request = Req;
  using Response = Resp;
  using ErrorResponse = Err;
  using Family = typename Req::Family;
  static constexpr std::uint16_t kCmdId = Req::kCmdId;
  static constexpr bool kHasErrorResponse = !std::is_same_v<Err, NoErrorResponse>;
  static constexpr bool kHasRequest = true;
  static constexpr bool kResponseHasBody = Wire::FieldCount<Resp> != 0;
  static constexpr ResponseDecoding kDecoding =
      kHasErrorResponse ? ResponseDecoding::ErrorResponseUnlessZero : kOwnDecoding<Resp>;

  static_assert(Req::kKind == MessageKind::Request, "first class of a row is its request");
  static_assert(Resp::kKind == MessageKind::Response, "second class of a row is its response");
  static_assert(Resp::kCmdId == kCmdId, "a request and its response share one command id");
  static_assert(std::is_same_v<typename Resp::Family, Family>, "one family per row");
};

template <FixedString Name, class Req, class Resp, class Err>
requires(!std::is_same_v<Err, NoErrorResponse>) struct Operation<Name, Req, Resp, Err>
    : Operation<Name, Req, Resp, NoErrorResponse> {
  using ErrorResponse = Err;
  static constexpr bool kHasErrorResponse = true;
  static constexpr ResponseDecoding kDecoding = ResponseDecoding::ErrorResponseUnlessZero;

  static_assert(Err::kKind == MessageKind::ErrorResponse, "third class of a row is its error twin");
  static_assert(Err::kCmdId == Req::kCmdId, "an error response shares its command's id");
  static_assert(Wire::FieldCount<Err> == 0, "an error response has no body");
  static_assert(std::is_same_v<typename Err::Family, typename Req::Family>, "one family per row");
};

// Where the network client takes a push: raised as the client's event of the same name, or
// handed to its client-to-client dispatch.
enum class PushRoute { Event, Dispatch };

// A server push: a response that answers no request. Name is the session's field for it and,
// for an Event push, the client's event ("OnClientBytes").
template <FixedString Name, class Resp, PushRoute Route>
struct Push {
  static constexpr std::string_view kName = Name.View();
  static constexpr PushRoute kRoute = Route;
  using Response = Resp;
  using ErrorResponse = NoErrorResponse;
  using Family = typename Resp::Family;
  static constexpr std::uint16_t kCmdId = Resp::kCmdId;
  static constexpr bool kHasErrorResponse = false;
  static constexpr bool kHasRequest = false;
  static constexpr bool kResponseHasBody = Wire::FieldCount<Resp> != 0;
  static constexpr ResponseDecoding kDecoding = kOwnDecoding<Resp>;

  static_assert(Resp::kKind == MessageKind::Response, "a push is a response class");
};

template <class... Rows>
struct TypeList {
  static constexpr std::size_t kSize = sizeof...(Rows);
  // Calls f.template operator()<Row>() for each row, in table order.
  template <class F>
  static constexpr void ForEach(F&& f) {
    (f.template operator()<Rows>(), ...);
  }
  // Calls f.template operator()<Row>() for the row whose command id is `id`; false when none.
  template <class F>
  static constexpr bool Visit(std::uint16_t id, F&& f) {
    return ((Rows::kCmdId == id ? (f.template operator()<Rows>(), true) : false) || ...);
  }
  template <template <class...> class T>
  using Apply = T<Rows...>;
};

// OperationList<void ROWS(ZQ_OPERATION)>: the leading void absorbs the rows' leading commas.
template <class Void, class... Rows>
using OperationList = TypeList<Rows...>;

#define ZQ_OPERATION(Name, Req, Resp, Err) , ::Zuqg::Protocol::Operation<#Name, Req, Resp, Err>
#define ZQ_PUSH(Name, Resp, Route) \
  , ::Zuqg::Protocol::Push<#Name, Resp, ::Zuqg::Protocol::PushRoute::Route>
// namespace Ops { ROWS(ZQ_OPERATION_ALIAS) }: one named type per row (Login::Ops::EnterApi).
#define ZQ_OPERATION_ALIAS(Name, Req, Resp, Err) \
  using Name = ::Zuqg::Protocol::Operation<#Name, Req, Resp, Err>;
#define ZQ_PUSH_ALIAS(Name, Resp, Route) \
  using Name = ::Zuqg::Protocol::Push<#Name, Resp, ::Zuqg::Protocol::PushRoute::Route>;

namespace Wire {

template <class List>
struct Ids;
template <class... Rows>
struct Ids<TypeList<Rows...>> {
  static constexpr std::array<std::uint16_t, sizeof...(Rows)> kAll{Rows::kCmdId...};
  static constexpr std::size_t kWithRequest = (std::size_t{0} + ... + (Rows::kHasRequest ? 1 : 0));
  static constexpr std::size_t kWithError =
      (std::size_t{0} + ... + (Rows::kHasErrorResponse ? 1 : 0));
};

template <std::size_t N, std::size_t M>
constexpr bool AllDistinct(const std::array<std::uint16_t, N>& a,
                           const std::array<std::uint16_t, M>& b) {
  std::array<std::uint16_t, N + M> all{};
  std::copy(a.begin(), a.end(), all.begin());
  std::copy(b.begin(), b.end(), all.begin() + N);
  std::sort(all.begin(), all.end());
  return std::adjacent_find(all.begin(), all.end()) == all.end();
}

template <class Row>
std::shared_ptr<::Zuq::Comm::Response> DecodeRow(IO::ByteStringReader& r) {
  if constexpr (Row::kHasErrorResponse) {
    // Read the header here: a failed command's error response has no body to read.
    const std::int64_t timestamp = Row::Response::ReadHeaderTimestamp(r);
    const std::int16_t status = Row::Response::ReadHeaderStatus(r);
    if (status != 0) return Row::ErrorResponse::Make(timestamp, status);
    return Row::Response::ReadBody(timestamp, status, r);
  } else {
    return Row::Response::Read(r);
  }
}

template <class Row>
std::shared_ptr<::Zuq::Comm::Request> DecodeRequestRow(IO::ByteStringReader& r) {
  return Row::Request::Read(r);
}

template <class T>
struct Entry {
  std::uint16_t id;
  std::shared_ptr<T> (*decode)(IO::ByteStringReader&);
};

template <class T, std::size_t N>
constexpr std::array<Entry<T>, N> Sorted(std::array<Entry<T>, N> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const Entry<T>& a, const Entry<T>& b) { return a.id < b.id; });
  return entries;
}

template <class T, std::size_t N>
Option<std::shared_ptr<T>> Find(const std::array<Entry<T>, N>& table, std::uint16_t id,
                                IO::ByteStringReader& r) {
  const auto* it = std::lower_bound(table.begin(), table.end(), id,
                                    [](const Entry<T>& e, std::uint16_t v) { return e.id < v; });
  if (it == table.end() || it->id != id) return Option<std::shared_ptr<T>>();
  return Option<std::shared_ptr<T>>::Some(it->decode(r));
}

}  // namespace Wire

// True when every response id of a family (operations and pushes) is distinct; each row's own
// checks run when the row is named.
template <class Operations, class Pushes>
constexpr bool CheckTable() {
  return Wire::AllDistinct(Wire::Ids<Operations>::kAll, Wire::Ids<Pushes>::kAll);
}

// The decoder that one family's tables define: command id (16 bits, compared whole) to class.
template <class Operations, class Pushes>
class TableDecoder {
 public:
  // The response whose command id stands at the reader, or none for an id not in the tables
  // (nothing is read after the id then). Throws DecodeError for bytes cut short.
  static Option<std::shared_ptr<::Zuq::Comm::Response>> DecodeResponse(IO::ByteStringReader& r) {
    return Wire::Find(kResponses, ReadId(r), r);
  }
  // The request whose command id stands at the reader, or none (pushes have no request).
  static Option<std::shared_ptr<::Zuq::Comm::Request>> DecodeRequest(IO::ByteStringReader& r) {
    return Wire::Find(kRequests, ReadId(r), r);
  }

 private:
  // Read as i16 and compared as 16 bits: 01 E2 is 0xE201.
  static std::uint16_t ReadId(IO::ByteStringReader& r) {
    try {
      return static_cast<std::uint16_t>(r.ReadShortLE());
    } catch (...) {
      Wire::RethrowAsDecodeError(r, "CmdId");
    }
  }

  using Response = ::Zuq::Comm::Response;
  using Request = ::Zuq::Comm::Request;

  template <class... Ops>
  struct ResponseRows {
    template <class... Ps>
    struct With {
      static constexpr auto kTable =
          Wire::Sorted(std::array<Wire::Entry<Response>, sizeof...(Ops) + sizeof...(Ps)>{
              Wire::Entry<Response>{Ops::kCmdId, &Wire::DecodeRow<Ops>}...,
              Wire::Entry<Response>{Ps::kCmdId, &Wire::DecodeRow<Ps>}...});
    };
  };
  template <class... Ops>
  struct RequestRows {
    static constexpr auto kTable = Wire::Sorted(std::array<Wire::Entry<Request>, sizeof...(Ops)>{
        Wire::Entry<Request>{Ops::kCmdId, &Wire::DecodeRequestRow<Ops>}...});
  };

  static_assert(CheckTable<Operations, Pushes>(), "command ids repeat within the family");
  using OperationRows = typename Operations::template Apply<ResponseRows>;
  static constexpr auto kResponses = Pushes::template Apply<OperationRows::template With>::kTable;
  static constexpr auto kRequests = Operations::template Apply<RequestRows>::kTable;
};

}  // namespace Zuqg::Protocol
