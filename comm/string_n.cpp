#include "comm/string_n.h"

#include <array>
#include <vector>

#include "comm/text.h"
#include "comm/vlong.h"

namespace Zuq::Comm::IO {

using ExtensionMethods::CutUtf16;
using ExtensionMethods::GetStringUTF8Cut;

ByteString StringN::Encode(const std::optional<std::string>& text, std::int32_t limit) {
  if (!text) return VLong(0).ToByteString();
  // CutUtf16 also mends invalid UTF-8, so the bytes written are always valid text.
  std::string cut = CutUtf16(*text, limit < 0 ? 0 : static_cast<std::size_t>(limit));
  std::array<std::uint8_t, VLong::MaxBytes> count{};
  std::size_t n = VLong::Encode(static_cast<std::int64_t>(cut.size()), count);
  std::vector<std::uint8_t> out;
  out.reserve(n + cut.size());
  out.insert(out.end(), count.begin(), count.begin() + n);
  out.insert(out.end(), cut.begin(), cut.end());
  return ByteString(std::move(out));
}

std::string StringN::Decode(ByteStringReader& reader, std::int32_t limit) {
  std::int64_t count = VLong(reader).V();
  if (count < 0) throw GeneralError("Negative string length");
  if (count == 0) return {};
  if (static_cast<std::uint64_t>(count) > reader.Length()) {
    throw OutOfRangeError("byte string ends inside a string");
  }
  const auto n = static_cast<std::size_t>(count);
  const std::size_t units = limit < 0 ? 0 : static_cast<std::size_t>(limit);
  // Decoded where it lies when the text is inside the current slice, as it nearly always is.
  if (const auto rest = reader.ContiguousRest(); rest.size() >= n) {
    std::string text = GetStringUTF8Cut(rest.first(n), units);
    reader.Skip(n);
    return text;
  }
  return GetStringUTF8Cut(reader.ReadBytes(n), units);
}

}  // namespace Zuq::Comm::IO
