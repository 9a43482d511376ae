// Decodes limited strings from arbitrary bytes: every text read is valid UTF-8 within its
// limit, and writing it again and reading that back gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "comm/string_n.h"
#include "comm/text.h"

using namespace Zuq::Comm;
using namespace Zuq::Comm::IO;
using namespace Zuq::Comm::ExtensionMethods;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::int32_t limit = data[0] % 64;
  ByteStringReader reader(ByteString::CopyOf(std::span<const std::uint8_t>(data + 1, size - 1)));
  while (reader.Length() > 0) {
    std::string text;
    try {
      text = StringN::Decode(reader, limit);
    } catch (const OutOfRangeError&) {
      break;
    } catch (const GeneralError&) {
      break;  // a negative count
    }
    if (SanitizeUtf8(text) != text) std::abort();
    if (Utf16Length(text) > static_cast<std::size_t>(limit)) std::abort();
    ByteStringReader again(StringN::Encode(text, limit));
    if (StringN::Decode(again, limit) != text || again.Length() != 0) std::abort();
    // The UTF-16 helpers carry the same text.
    if (GetString(GetBytes(text)) != text) std::abort();
  }
  return 0;
}
