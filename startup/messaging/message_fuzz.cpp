// Feeds arbitrary pushed chat payloads to the wire-text reader: the first byte is the message
// type, the rest the text. A text the reader takes must write back to itself for the text kinds,
// and to a text that reads back to the same number for the number kinds; the version digit is
// never part of a payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "startup/messaging/message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t type = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  bool known = false;
  const auto message = Messaging::ParseWireText(type, text, known);
  if (known != (type <= 4)) std::abort();
  if (!message) return 0;
  if (text.empty() || text.front() != Messaging::Message::kFormatVersion) std::abort();
  if (message->Type() != type) std::abort();
  const std::string dumped = message->Dump();
  if (type == 1 || type == 3) {
    bool again = false;
    const auto reread = Messaging::ParseWireText(type, dumped, again);
    if (!reread || reread->Dump() != dumped) std::abort();
  } else if (dumped != text) {
    std::abort();
  }
  return 0;
}
