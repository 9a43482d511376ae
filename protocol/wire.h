#pragma once

// How to declare a message or a record
// ------------------------------------
// Every message and record of the login, API, real-time and client-to-client protocols is a list
// of fields in wire order, declared once next to the members. One generic codec writes and reads
// them all; nothing else about a message is written by hand.
//
//   namespace Zuqg::Protocol::Api {
//   ZQ_REQUEST(EnterLobbyRequest, 0x0003) {
//     std::int32_t AreaId = 0;
//     ZQ_FIELDS(AreaId)
//   };
//   ZQ_RESPONSE(EnterLobbyResponse, 0x0003) {
//     EndPoint RtEndPoint;
//     std::vector<std::uint8_t> Token;
//     ZQ_FIELDS(RtEndPoint, Wire::Fixed<16>(Token))
//   };
//   ZQ_ERROR_RESPONSE(EnterLobbyErrorResponse, 0x0003);
//
//   struct AreaInfo {
//     std::int32_t AreaId = 0, EmptySeats = 0, MaxSeats = 0;
//     ZQ_RECORD(AreaInfo, AreaId, EmptySeats, MaxSeats)
//   };
//   }
//
// Field kinds and the member types that carry them:
//   u8, bool, i16, i32, i64, f32     std::uint8_t, bool, std::int16_t, std::int32_t, std::int64_t,
//                                    float (little-endian; a bool reads any non-zero byte as true)
//   bytes[n]                         std::vector<std::uint8_t>, listed as Wire::Fixed<n>(Member):
//                                    a shorter array fails to encode, a longer one is cut
//   an enumeration of width W        a scoped enum, listed as Wire::As<W>(Member) (read values
//                                    pass through unchecked, sign-extended)
//   a limited string                 String24 and the other StringN classes
//   list of T                        std::vector<T>: a VLong count, then the elements
//   a record                         any struct with ZQ_RECORD: its fields, no count or tag
//
// The message macros derive from RequestMessage / ResponseMessage / ErrorResponseMessage
// (protocol/message.h), which give the command id, the header, ToByteString, Make (the
// constructor from values: timestamp[, status], then every field in wire order), Read (the
// constructor from a reader) and ReadBody (responses: header values and a reader). They find the
// family through the name `Family` declared in the enclosing namespace.
//
// Each command then gets one row in its family's operation table (ZUQ_API_OPERATIONS in
// protocol/api/api.h, a push in ZUQ_API_PUSHES): the row drives the decoder, and the sessions,
// bindings and test servers iterate the same rows (protocol/operations.h).
//
// Decoding never trusts the bytes: every read is checked, no count sizes an allocation before
// the bytes are there, and bytes after the last field are ignored. A failure names the class,
// the field path and the byte offset (DecodeError); an encoding failure names the class and the
// field (EncodeError, "Array size too short").

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"
#include "comm/byte_writer.h"
#include "comm/errors.h"
#include "comm/string_n.h"
#include "comm/vlong.h"

namespace Zuqg::Protocol {

namespace IO = ::Zuq::Comm::IO;

// A failure of one message's encoding or decoding, with the path of the field it happened in
// ("Zuqg.Protocol.Login.LoginRequest.Guid", "AreaInfos[2].AreaId").
class WireError : public ::Zuq::Comm::GeneralError {
 public:
  WireError(std::string reason, std::string detail);

  const char* what() const noexcept override { return text_.c_str(); }
  // The failure itself, without the path: "Array size too short".
  const std::string& Reason() const { return reason_; }
  // Where it happened, outermost first; empty outside any message or record.
  const std::string& Path() const { return path_; }
  // Puts the failure inside `name` (a class, a field or an index "[3]").
  void Within(std::string_view name);

 private:
  void Render();

  std::string reason_;
  std::string detail_;
  std::string path_;
  std::string text_;
};

// A field that cannot be written (a fixed-size array that is too short). It fails the one
// message being encoded and leaves nothing behind: the next message encodes as usual.
class EncodeError : public WireError {
 public:
  using WireError::WireError;
};

// Bytes that do not hold the message they claim (cut short, a negative string count).
class DecodeError : public WireError {
 public:
  DecodeError(std::string reason, std::size_t offset);
  // Offset, in the bytes read, of the failing read.
  std::size_t Offset() const { return offset_; }

 private:
  std::size_t offset_;
};

namespace Wire {

// Message bodies are written by the one writer of wire bytes, into one buffer: one slice with a
// single allocation instead of one small rope per field.
using Writer = IO::ByteWriter;
using Reader = IO::ByteStringReader;

// Field list proxies: how a member is put on the wire when its type does not say it alone.
template <std::size_t N, class V>
struct FixedRef {
  V* bytes;
  template <class A>
  FixedRef& operator=(A&& a) {
    *bytes = std::forward<A>(a);
    return *this;
  }
  using Value = std::remove_const_t<V>;
};
template <std::size_t N, class V>
FixedRef<N, V> Fixed(V& bytes) {
  static_assert(std::is_same_v<std::remove_const_t<V>, std::vector<std::uint8_t>>,
                "Fixed<n> takes a std::vector<std::uint8_t> member");
  return {&bytes};
}

template <class W, class E>
struct AsRef {
  E* value;
  template <class A>
  AsRef& operator=(A&& a) {
    *value = std::forward<A>(a);
    return *this;
  }
  using Value = std::remove_const_t<E>;
};
template <class W, class E>
AsRef<W, E> As(E& value) {
  static_assert(std::is_arithmetic_v<W>, "As<W> takes the wire type first: As<std::int16_t>(X)");
  return {&value};
}

// The field tuple of a message or record: references to its members, proxies by value.
template <class... A>
std::tuple<A...> Tie(A&&... fields) {
  return std::tuple<A...>(std::forward<A>(fields)...);
}

template <class T>
concept HasFields = requires(T& t) {
  t.Fields();
};

template <class T>
inline constexpr std::size_t FieldCount = std::tuple_size_v<decltype(std::declval<T&>().Fields())>;

// The member type behind one field tuple element (the proxies give their member's type).
template <class E>
struct FieldValue {
  using type = std::remove_cvref_t<E>;
};
template <std::size_t N, class V>
struct FieldValue<FixedRef<N, V>> {
  using type = std::remove_const_t<V>;
};
template <class W, class E>
struct FieldValue<AsRef<W, E>> {
  using type = std::remove_const_t<E>;
};

// The member types of T's fields, in wire order: the arguments of T's constructor from values
// (and of the session operation that sends T).
template <class T>
struct FieldTypesOf;
template <class T>
requires HasFields<T>
struct FieldTypesOf<T> {
  template <class Tuple>
  struct Map;
  template <class... E>
  struct Map<std::tuple<E...>> {
    using type = std::tuple<typename FieldValue<E>::type...>;
  };
  using type = typename Map<decltype(std::declval<T&>().Fields())>::type;
};
template <class T>
using FieldTypes = typename FieldTypesOf<T>::type;

// The name of field i in a ZQ_FIELDS list text ("Guid, Wire::Fixed<16>(Key), ApiVersion").
std::string_view FieldName(std::string_view names, std::size_t i);

// Rethrows the exception being handled; a failure of the reader (or of a string's count) becomes
// a DecodeError at the reader's position inside `within` (a field name or "[i]"). Other
// exceptions (out of memory, say) pass unchanged.
[[noreturn]] void RethrowAsDecodeError(const Reader& reader, std::string_view within);

template <class T>
struct Codec {
  static_assert(!std::is_enum_v<T>, "give an enumeration field its wire width: Wire::As<W>(X)");
  static_assert(sizeof(T) == 0, "no wire form for this field type");
};

template <>
struct Codec<std::uint8_t> {
  static void Write(Writer& w, std::uint8_t v) { w.Byte(v); }
  static void Read(Reader& r, std::uint8_t& v) { v = r.ReadByte(); }
};
template <>
struct Codec<bool> {
  static void Write(Writer& w, bool v) { w.Byte(v ? 1 : 0); }
  static void Read(Reader& r, bool& v) { v = r.ReadByte() != 0; }
};
template <>
struct Codec<std::int16_t> {
  static void Write(Writer& w, std::int16_t v) { w.Short(v); }
  static void Read(Reader& r, std::int16_t& v) { v = r.ReadShortLE(); }
};
template <>
struct Codec<std::int32_t> {
  static void Write(Writer& w, std::int32_t v) { w.Int(v); }
  static void Read(Reader& r, std::int32_t& v) { v = r.ReadIntLE(); }
};
template <>
struct Codec<std::int64_t> {
  static void Write(Writer& w, std::int64_t v) { w.Long(v); }
  static void Read(Reader& r, std::int64_t& v) { v = r.ReadLongLE(); }
};
template <>
struct Codec<float> {
  static void Write(Writer& w, float v) { w.Float(v); }
  static void Read(Reader& r, float& v) { v = r.ReadFloatLE(); }
};

template <class T>
requires std::derived_from<T, IO::StringN>
struct Codec<T> {
  static void Write(Writer& w, const T& v) { w.Append(IO::StringN::Encode(v.Str(), v.Limit())); }
  static void Read(Reader& r, T& v) { v.Str(IO::StringN::Decode(r, v.Limit())); }
};

// bytes[n]: exactly n bytes, no count.
void WriteFixed(Writer& w, std::span<const std::uint8_t> bytes, std::size_t n);

template <std::size_t N, class V>
struct Codec<FixedRef<N, V>> {
  static void Write(Writer& w, const FixedRef<N, V>& f) { WriteFixed(w, *f.bytes, N); }
  static void Read(Reader& r, const FixedRef<N, V>& f) { *f.bytes = r.ReadBytes(N); }
};

template <class W, class E>
struct Codec<AsRef<W, E>> {
  static void Write(Writer& w, const AsRef<W, E>& f) {
    Codec<W>::Write(w, static_cast<W>(*f.value));
  }
  static void Read(Reader& r, const AsRef<W, E>& f) {
    W raw{};
    Codec<W>::Read(r, raw);
    *f.value = static_cast<E>(raw);
  }
};

// The low 32 bits of a list's VLong count, taken as signed; 0 or less is an empty list.
std::int32_t ReadListCount(Reader& r);

// A list of bytes: read in one checked piece.
template <>
struct Codec<std::vector<std::uint8_t>> {
  static void Write(Writer& w, const std::vector<std::uint8_t>& v);
  static void Read(Reader& r, std::vector<std::uint8_t>& v);
};

template <class T>
struct Codec<std::vector<T>> {
  static void Write(Writer& w, const std::vector<T>& v) {
    w.Count(static_cast<std::int64_t>(v.size()));
    std::size_t i = 0;
    try {
      for (; i < v.size(); ++i) Codec<T>::Write(w, v[i]);
    } catch (WireError& e) {
      e.Within("[" + std::to_string(i) + "]");
      throw;
    }
  }
  static void Read(Reader& r, std::vector<T>& v) {
    v.clear();
    const std::int32_t count = ReadListCount(r);
    std::int32_t i = 0;
    try {
      // Grows only with elements actually read: a count from the wire never sizes the list.
      for (; i < count; ++i) {
        T element{};
        Codec<T>::Read(r, element);
        v.push_back(std::move(element));
      }
    } catch (...) {
      RethrowAsDecodeError(r, "[" + std::to_string(i) + "]");
    }
  }
};

template <class Tuple>
void WriteFields(Writer& w, const Tuple& fields, std::string_view names) {
  std::size_t i = 0;
  try {
    std::apply(
        [&](const auto&... f) {
          ((Codec<std::remove_cvref_t<decltype(f)>>::Write(w, f), ++i), ...);
        },
        fields);
  } catch (WireError& e) {
    e.Within(FieldName(names, i));
    throw;
  }
}

template <class Tuple>
void ReadFields(Reader& r, Tuple&& fields, std::string_view names) {
  std::size_t i = 0;
  try {
    // A fold over the comma operator: fields are read strictly left to right.
    std::apply(
        [&](auto&&... f) { ((Codec<std::remove_cvref_t<decltype(f)>>::Read(r, f), ++i), ...); },
        fields);
  } catch (...) {
    RethrowAsDecodeError(r, FieldName(names, i));
  }
}

template <class T>
requires HasFields<T>
struct Codec<T> {
  static void Write(Writer& w, const T& v) { WriteFields(w, v.Fields(), T::kFieldNames); }
  static void Read(Reader& r, T& v) { ReadFields(r, v.Fields(), T::kFieldNames); }
};

// The byte form of one field value or record, alone.
template <class T>
IO::ByteString Encode(const T& value) {
  Writer w;
  Codec<T>::Write(w, value);
  return std::move(w).Take();
}

// One field value or record read from `r`.
template <class T>
T Decode(Reader& r) {
  T value{};
  try {
    Codec<T>::Read(r, value);
  } catch (...) {
    RethrowAsDecodeError(r, {});
  }
  return value;
}

// Sets every field of `fields` from `values`, in order (the constructor from values).
template <class Tuple, class... A>
void Assign(Tuple&& fields, A&&... values) {
  static_assert(std::tuple_size_v<std::remove_cvref_t<Tuple>> == sizeof...(A),
                "give every field, in wire order");
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((std::get<I>(fields) = std::forward<A>(values)), ...);
  }
  (std::index_sequence_for<A...>{});
}

}  // namespace Wire

// The fixed-size byte-array codec (one copy per family in name: Login::, Api::, Multi::).
struct ByteArrayHelper {
  // The first n bytes of `bytes`; throws EncodeError "Array size too short" when it holds fewer.
  static IO::ByteString Encode(std::span<const std::uint8_t> bytes, std::int32_t n);
  // n bytes read from `reader`.
  static std::vector<std::uint8_t> Decode(IO::ByteStringReader& reader, std::int32_t n);
};

// The list codec of one element type (the ...ListHelper classes).
template <class T>
struct ListHelper {
  static IO::ByteString Encode(const std::vector<T>& list) { return Wire::Encode(list); }
  static std::vector<T> Decode(IO::ByteStringReader& reader) {
    return Wire::Decode<std::vector<T>>(reader);
  }
};

}  // namespace Zuqg::Protocol

// Declares the fields of a message, in wire order (see the note at the top).
#define ZQ_FIELDS(...)                               \
  auto Fields() {                                    \
    return ::Zuqg::Protocol::Wire::Tie(__VA_ARGS__); \
  }                                                  \
  auto Fields() const {                              \
    return ::Zuqg::Protocol::Wire::Tie(__VA_ARGS__); \
  }                                                  \
  static constexpr ::std::string_view kFieldNames = #__VA_ARGS__;

// Declares the fields of a record, in wire order, with its ToByteString, Read and ==.
#define ZQ_RECORD(Name, ...)                                    \
  ZQ_FIELDS(__VA_ARGS__)                                        \
  ::Zuq::Comm::IO::ByteString ToByteString() const {            \
    return ::Zuqg::Protocol::Wire::Encode(*this);               \
  }                                                             \
  static Name Read(::Zuq::Comm::IO::ByteStringReader& reader) { \
    return ::Zuqg::Protocol::Wire::Decode<Name>(reader);        \
  }                                                             \
  bool operator==(const Name&) const = default;
