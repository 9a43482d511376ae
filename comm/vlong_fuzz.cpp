// Decodes VLongs from arbitrary bytes: the canonical form of every value read decodes back to
// it, and the throwing and non-throwing reads agree on where the value ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "comm/vlong.h"

using namespace Zuq::Comm;
using namespace Zuq::Comm::IO;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteString bytes = ByteString::CopyOf(std::span<const std::uint8_t>(data, size));
  ByteStringReader tryReader(bytes);
  ByteStringReader throwReader(bytes);
  for (;;) {
    std::size_t before = tryReader.Position();
    auto value = VLong::TryRead(tryReader);
    if (!value) {
      if (tryReader.Position() != before) std::abort();
      try {
        VLong{throwReader};
        std::abort();
      } catch (const OutOfRangeError&) {
      }
      if (throwReader.Length() != 0) std::abort();
      return 0;
    }
    if (VLong(throwReader).V() != *value || throwReader.Position() != tryReader.Position()) {
      std::abort();
    }
    ByteString canonical = VLong(*value).ToByteString();
    if (canonical.Length() != VLong::EncodedLength(*value)) std::abort();
    if (canonical.Length() > tryReader.Position() - before) std::abort();
    ByteStringReader again(canonical);
    if (VLong(again).V() != *value || again.Length() != 0) std::abort();
  }
}
