#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"
#include "comm/json.h"

namespace Zuq::Comm::IO {

// A text field with a fixed limit in UTF-16 code units. Wire form: VLong(count of UTF-8
// bytes), then the bytes; an unset text is the count 0 alone (80). The text is cut to the
// limit when written and when read; a surrogate pair split by the cut becomes U+FFFD.
class StringN {
 public:
  virtual ~StringN() = default;

  virtual std::int32_t Limit() const = 0;
  // The text, unset (none) when never given.
  virtual const std::optional<std::string>& Str() const = 0;
  virtual void Str(std::optional<std::string> text) = 0;

  // The wire form of Str() cut to Limit().
  ByteString ToByteString() const { return Encode(Str(), Limit()); }
  // The text as a JString (null when unset).
  std::shared_ptr<JString> ToJValue() const {
    return Str() ? std::make_shared<JString>(*Str()) : std::make_shared<JString>();
  }

  // The wire form of `text` cut to `limit` code units (invalid UTF-8 written as U+FFFD).
  static ByteString Encode(const std::optional<std::string>& text, std::int32_t limit);
  // Reads one wire form and returns the text cut to `limit` (a count of 0 gives "", never
  // unset). Throws OutOfRangeError when fewer bytes than the count remain (nothing is
  // allocated first) and GeneralError for a negative count; invalid UTF-8 decodes to U+FFFD.
  static std::string Decode(ByteStringReader& reader, std::int32_t limit);

 protected:
  StringN() = default;
  StringN(const StringN&) = default;
  StringN& operator=(const StringN&) = default;
};

// A StringN whose limit is fixed at compile time: using String24 = LimitedString<24>.
template <std::int32_t N>
class LimitedString : public StringN {
 public:
  static constexpr std::int32_t Max = N;

  LimitedString() = default;
  explicit LimitedString(std::optional<std::string> text) : str_(std::move(text)) {}
  // Reads one wire form (see StringN::Decode).
  explicit LimitedString(ByteStringReader& reader) : str_(Decode(reader, N)) {}

  std::int32_t Limit() const override { return N; }
  const std::optional<std::string>& Str() const override { return str_; }
  void Str(std::optional<std::string> text) override { str_ = std::move(text); }

  friend bool operator==(const LimitedString& a, const LimitedString& b) {
    return a.str_ == b.str_;
  }

 private:
  std::optional<std::string> str_;
};

}  // namespace Zuq::Comm::IO
