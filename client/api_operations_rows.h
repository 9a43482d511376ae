#pragma once

// The table of the operations test: one row per API operation, with sample arguments, the request
// body the server must receive, the answer it gives and how to start the operation in either
// form. The client's two forms of every operation are compiled once, in the client library
// (network_client_operations_<part>.cpp); what the rows instantiate themselves (samples, spelled
// bodies, both starts) is made in kParts translation units (AddRows<Part>, api_operations_rows_<
// part>.cpp), which the build compiles side by side.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/network_client.h"
#include "devserver/wire.h"

namespace ZuqgNetworkClient::OperationRows {

namespace P = Zuqg::Protocol;
namespace A = Zuqg::Protocol::Api;
namespace Traits = InternalApi::OperationTraits;
template <class T>
using On = InternalApi::On<T>;
using Bytes = std::vector<std::uint8_t>;
using std::int16_t, std::int32_t, std::int64_t, std::uint8_t;

// ---- sample values ----

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

// A recognisable value of each field kind, varied by `seed`; records get a value in every field.
template <class T>
T Sample(int seed) {
  if constexpr (std::is_same_v<T, bool>) {
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(101);
  } else if constexpr (std::is_integral_v<T>) {
    constexpr std::uint64_t kBase =
        sizeof(T) == 1 ? 0x10 : 0x0102030405060700u >> (64 - 8 * sizeof(T));
    return static_cast<T>(kBase + static_cast<std::uint64_t>(seed));
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(seed) + 0.5f;
  } else if constexpr (std::is_base_of_v<Zuq::Comm::IO::StringN, T>) {
    return T("text" + std::to_string(seed));
  } else if constexpr (std::is_same_v<T, Bytes>) {
    Bytes bytes(16);  // enough for the fixed-size arrays too
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    return bytes;
  } else if constexpr (IsList<T>::value) {
    using E = typename T::value_type;
    return T{Sample<E>(seed), Sample<E>(seed + 1)};
  } else {
    static_assert(P::Wire::HasFields<T>);
    T record{};
    std::apply(
        [&](auto&&... field) {
          int i = seed;
          ((field =
                Sample<typename P::Wire::FieldValue<std::remove_cvref_t<decltype(field)>>::type>(
                    ++i)),
           ...);
        },
        record.Fields());
    return record;
  }
}

template <class Tuple>
struct SamplesOf;
template <class... T>
struct SamplesOf<std::tuple<T...>> {
  static std::tuple<T...> Make() {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::tuple<T...>{Sample<T>(3 * static_cast<int>(I + 1))...};
    }
    (std::index_sequence_for<T...>{});
  }
};

inline Bytes AfterHeader(const Zuq::Comm::IO::ByteString& message, std::size_t header) {
  const auto all = message.ToArray();
  return Bytes(all.begin() + static_cast<std::ptrdiff_t>(header), all.end());
}

// ---- the request body the server must receive ----
//
// Spelled by the development server's own writer (devserver/wire.h), which shares no code with
// the protocol's encoder under test: each argument in call order, in the kind its request
// declares for that place (a width, a fixed size, a count).
namespace Spell {

using Zuq::DevServer::Writer;

template <class T>
void Value(Writer& w, const T& v);

// The member behind one element of a record's field tuple.
template <class T>
const T& Member(const T& field) {
  return field;
}
template <std::size_t N, class V>
const Bytes& Member(const P::Wire::FixedRef<N, V>& field) {
  return *field.bytes;
}
template <class W, class E>
const std::remove_const_t<E>& Member(const P::Wire::AsRef<W, E>& field) {
  return *field.value;
}

// One field of a declaration: a member as its type says, or a proxy's fixed size or width.
template <class Declared>
struct Field {
  template <class T>
  static void Put(Writer& w, const T& v) {
    Value(w, v);
  }
};
template <std::size_t N, class V>
struct Field<P::Wire::FixedRef<N, V>> {
  static void Put(Writer& w, const Bytes& v) { w.Raw({v.data(), std::min(N, v.size())}); }
};
template <class W, class E>
struct Field<P::Wire::AsRef<W, E>> {
  static void Put(Writer& w, const std::remove_const_t<E>& v) { Value(w, static_cast<W>(v)); }
};

template <class T>
void Value(Writer& w, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    w.Bool(v);
  } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int8_t>) {
    w.U8(static_cast<std::uint8_t>(v));
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    w.I16(v);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    w.I32(v);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    w.I64(v);
  } else if constexpr (std::is_same_v<T, float>) {
    w.F32(v);
  } else if constexpr (std::is_base_of_v<Zuq::Comm::IO::StringN, T>) {
    w.Text(v.Str().value_or(""), static_cast<std::size_t>(T::Max));
  } else if constexpr (std::is_same_v<T, Bytes>) {
    w.ByteList(v);
  } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
    w.LongList(v);
  } else if constexpr (IsList<T>::value) {
    w.VLong(static_cast<std::int64_t>(v.size()));
    for (const auto& element : v) Value(w, element);
  } else {
    static_assert(P::Wire::HasFields<T>, "a field kind the spelling does not know");
    std::apply(
        [&](const auto&... field) {
          (Field<std::remove_cvref_t<decltype(field)>>::Put(w, Member(field)), ...);
        },
        v.Fields());
  }
}

}  // namespace Spell

template <class Op>
Bytes SpelledBody(const Traits::Arguments<Op>& arguments) {
  using Declared = decltype(std::declval<typename Op::Request&>().Fields());
  Spell::Writer w;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (Spell::Field<std::remove_cvref_t<std::tuple_element_t<I, Declared>>>::Put(
         w, std::get<I>(arguments)),
     ...);
  }
  (std::make_index_sequence<std::tuple_size_v<Declared>>{});
  return w.Take();
}

// A success answer's body with a sample in every field.
template <class Resp>
Bytes SampleResponseBody() {
  auto response = std::apply([](auto... field) { return Resp::Make(0, 0, std::move(field)...); },
                             SamplesOf<P::Wire::FieldTypes<Resp>>::Make());
  return AfterHeader(response->ToByteString(), 12);  // command id, timestamp, status
}

// ---- what one call delivered ----

struct Outcome {
  enum Kind { Pending, Success, Error, NoneOnSuccess, NoneOnError };
  Kind kind = Pending;
  int calls = 0;
  bool onMainThread = true;
  Session::ResponsePtr response;
};

inline std::string ClassOf(const Session::ResponsePtr& response) {
  const auto* info = dynamic_cast<const P::MessageInfo*>(response.get());
  return info ? std::string(info->ClassName()) : std::string("?");
}

struct Started {
  std::function<bool()> complete;
  std::function<Outcome()> read;
};

// One operation of the table, with the arguments it is called with.
struct Row {
  std::string name;
  std::int16_t command = 0;
  bool twoCallbacks = false;
  Bytes requestBody;  // what the server must receive
  Bytes successBody;  // what the server answers with status 0
  std::string successClass, errorClass;
  std::function<Started(NetworkClient&, bool asFuture)> start;
};

template <class Op, class Future>
Outcome ReadFuture(const Future& future) {
  Outcome outcome;
  outcome.calls = 1;
  if constexpr (Op::kHasErrorResponse) {
    if (future.SuccessResponse()) {
      outcome = {Outcome::Success, 1, true, future.SuccessResponse()};
    } else if (future.ErrorResponse()) {
      outcome = {Outcome::Error, 1, true, future.ErrorResponse()};
    } else {
      outcome.kind = Outcome::NoneOnError;
    }
    EXPECT_EQ(future.Response(), outcome.response);
  } else {
    outcome.kind = future.Response() ? Outcome::Success : Outcome::NoneOnSuccess;
    outcome.response = future.Response();
  }
  const std::optional<std::int16_t> status =
      outcome.response ? std::optional<std::int16_t>(outcome.response->ResultStatus())
                       : std::nullopt;
  EXPECT_EQ(future.ResultStatus(), status);
  EXPECT_EQ(util::FutureExtensions::IsSuccess(&future), status == 0);
  return outcome;
}

// `call(client, arguments..., callbacks...)` and `future(client, arguments...)` reach the
// operation's two members by name.
template <class Op, class Call, class MakeFuture>
void AddRow(std::vector<Row>& rows, Call call, MakeFuture future,
            Traits::Arguments<Op> arguments = SamplesOf<Traits::Arguments<Op>>::Make(),
            std::optional<Bytes> handWritten = std::nullopt) {
  using Resp = typename Op::Response;
  Row row;
  row.name = Op::kName;
  row.command = static_cast<std::int16_t>(Op::kCmdId);
  row.twoCallbacks = Op::kHasErrorResponse;
  row.requestBody = handWritten ? *handWritten : SpelledBody<Op>(arguments);
  row.successBody = SampleResponseBody<Resp>();
  row.successClass = Resp::kClassName;
  if constexpr (Op::kHasErrorResponse) row.errorClass = Op::ErrorResponse::kClassName;
  row.start = [=](NetworkClient& client, bool asFuture) -> Started {
    if (asFuture) {
      auto made = std::apply([&](const auto&... argument) { return future(client, argument...); },
                             arguments);
      return {[made] { return made->IsComplete(); }, [made] { return ReadFuture<Op>(*made); }};
    }
    auto outcome = std::make_shared<Outcome>();
    auto record = [outcome, main = std::this_thread::get_id()](Outcome::Kind kind,
                                                               Session::ResponsePtr response) {
      outcome->onMainThread = outcome->onMainThread && std::this_thread::get_id() == main;
      if (outcome->calls++ == 0) {
        outcome->kind = kind;
        outcome->response = std::move(response);
      }
    };
    On<Resp> onSuccess = [record](std::shared_ptr<const Resp> response) {
      record(response ? Outcome::Success : Outcome::NoneOnSuccess, response);
    };
    std::apply(
        [&](const auto&... argument) {
          if constexpr (Op::kHasErrorResponse) {
            On<typename Op::ErrorResponse> onError = [record](auto response) {
              record(response ? Outcome::Error : Outcome::NoneOnError, response);
            };
            call(client, argument..., onSuccess, onError);
          } else {
            call(client, argument..., onSuccess);
          }
        },
        arguments);
    return {[outcome] { return outcome->calls > 0; }, [outcome] { return *outcome; }};
  };
  rows.push_back(std::move(row));
}

// Rows whose request bytes are written out by hand: the multi-argument ones above all, where an
// argument in the wrong place would still encode.
template <class Op, class Call, class MakeFuture>
bool AddHandWrittenRow(std::vector<Row>& rows, Call call, MakeFuture future) {
  using S240 = A::String240;
  if constexpr (std::is_same_v<Op, A::Ops::ReserveFixedSeat>) {
    AddRow<Op>(rows, call, future, {0x0102, 0x03040506, 7, 8, 9},
               Bytes{0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x07, 0x08, 0x09});
  } else if constexpr (std::is_same_v<Op, A::Ops::SendGift>) {
    AddRow<Op>(rows, call, future, {0x0102030405060708, 9, 0x0A0B, 0x0C0D0E0F, 0x10111213},
               Bytes{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x09, 0x0B, 0x0A, 0x0F, 0x0E,
                     0x0D, 0x0C, 0x13, 0x12, 0x11, 0x10});
  } else if constexpr (std::is_same_v<Op, A::Ops::ReportSuspiciousChat>) {
    AddRow<Op>(rows, call, future, {3, 0x1122334455667788, 0x0102030405060708, 5, S240("hey")},
               Bytes{0x03, 0x00, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x08, 0x07,
                     0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x05, 0x83, 'h',  'e',  'y'});
  } else if constexpr (std::is_same_v<Op, A::Ops::RecordAction>) {
    AddRow<Op>(rows, call, future, {42, 0x0708, A::String300("ok"), true},
               Bytes{0x2A, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x07, 0, 0, 0x82, 'o', 'k', 0x01});
  } else if constexpr (std::is_same_v<Op, A::Ops::LocalChatWithType>) {
    AddRow<Op>(rows, call, future, {1, 2, S240("a")},
               Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x81, 'a'});
  } else if constexpr (std::is_same_v<Op, A::Ops::DirectChatWithType>) {
    AddRow<Op>(rows, call, future, {1, 2, 3, S240("b")},
               Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0, 0x81, 'b'});
  } else if constexpr (std::is_same_v<Op, A::Ops::SendGroupChat>) {
    AddRow<Op>(rows, call, future, {9, 1, 2, S240("c")},
               Bytes{0x09, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x81, 'c'});
  } else if constexpr (std::is_same_v<Op, A::Ops::MoveByChangingAreaServerType>) {
    AddRow<Op>(rows, call, future, {A::AreaTypeEnum::AnotherArea2, 5},
               Bytes{0x66, 0x00, 0x05, 0x00, 0x00, 0x00});
  } else if constexpr (std::is_same_v<Op, A::Ops::GetFixedSeatVenueStatus>) {
    AddRow<Op>(rows, call, future, {0x0065, 7, 2}, Bytes{0x65, 0x00, 0x07, 0, 0, 0, 0x02});
  } else if constexpr (std::is_same_v<Op, A::Ops::ClientBytesToOneClient>) {
    AddRow<Op>(rows, call, future, {5, Bytes{1, 2, 3}},
               Bytes{0x05, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x01, 0x02, 0x03});
  } else if constexpr (std::is_same_v<Op, A::Ops::ClientBytesToAnyClients>) {
    AddRow<Op>(rows, call, future, {std::vector<int64_t>{7, 8}, Bytes{0xAB, 0xCD}},
               Bytes{0x82, 0x07, 0, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x82, 0xAB, 0xCD});
  } else if constexpr (std::is_same_v<Op, A::Ops::SendQuizV2Answer>) {
    AddRow<Op>(rows, call, future, {0x0102, 3, 4},
               Bytes{0x02, 0x01, 0, 0, 0, 0, 0, 0, 0x03, 0, 0, 0, 0x04, 0, 0, 0});
  } else if constexpr (std::is_same_v<Op, A::Ops::CreateParty>) {
    AddRow<Op>(rows, call, future, {4, 1, 2, 0}, Bytes{0x04, 0x01, 0x02, 0x00});
  } else if constexpr (std::is_same_v<Op, A::Ops::SearchParties>) {
    AddRow<Op>(rows, call, future, {4, 3, 2, 1}, Bytes{0x04, 0x03, 0x02, 0x01});
  } else if constexpr (std::is_same_v<Op, A::Ops::EnterLobbySomewhere>) {
    AddRow<Op>(rows, call, future, {}, Bytes{});
  } else {
    return false;
  }
  return true;
}

// The rows are shared out among the parts by a hash of the operation's name, as the client's
// forms are.
inline constexpr int kParts = 8;

// Appends the rows of the operations of part `Part`, counting those with hand-written bytes.
template <int Part>
void AddRows(std::vector<Row>& rows, int& handWritten) {
  const auto add = [&]<class Op, bool kMine>(auto call, auto future) {
    if constexpr (kMine && Traits::kIsOperation<Op>) {
      if (AddHandWrittenRow<Op>(rows, call, future)) {
        ++handWritten;
      } else {
        AddRow<Op>(rows, call, future);
      }
    }
  };
#define ZQ_ROW(Name, Req, Resp, Err)                                                     \
  add.template operator()<A::Ops::Name, detail::OperationPartOf(#Name, kParts) == Part>( \
      [](auto& client, auto&&... a) { client.Name(a...); },                              \
      [](auto& client, auto&&... a) { return client.Name##AsFuture(a...); });
  ZUQ_API_OPERATIONS(ZQ_ROW)
#undef ZQ_ROW
}

extern template void AddRows<0>(std::vector<Row>&, int&);
extern template void AddRows<1>(std::vector<Row>&, int&);
extern template void AddRows<2>(std::vector<Row>&, int&);
extern template void AddRows<3>(std::vector<Row>&, int&);
extern template void AddRows<4>(std::vector<Row>&, int&);
extern template void AddRows<5>(std::vector<Row>&, int&);
extern template void AddRows<6>(std::vector<Row>&, int&);
extern template void AddRows<7>(std::vector<Row>&, int&);

}  // namespace ZuqgNetworkClient::OperationRows
