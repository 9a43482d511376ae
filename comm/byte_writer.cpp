/*
 * Appends variable-length counts and whole ropes to the writer's single buffer.
 */
#include "comm/byte_writer.h"

#include <array>

#include "comm/vlong.h"

namespace Zuq::Comm::IO {

void ByteWriter::Count(std::int64_t v) {
  std::array<std::uint8_t, VLong::MaxBytes> bytes{};
  // Only the first n bytes were used; the zero filler must stay out.
  const std::size_t n = VLong::Encode(v, bytes);
  Append(std::span<const std::uint8_t>(bytes.data(), n));
}

void ByteWriter::Append(const ByteString& bytes) {
  for (const auto& part : bytes.Parts()) Append(part.View());
}

}  // namespace Zuq::Comm::IO
