// Feeds arbitrary bytes, cut into arbitrary chunks, through the pump's receive road:
// reassembly, unwrapping of the inner frame and decoding. The first byte of the input picks
// the chunk sizes; the rest is the stream. The pump logs every broken stream, which is nearly
// every input here: the log goes nowhere, or writing it would take most of the run.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "comm/logger.h"
#include "comm/message_handler.h"
#include "comm/testing/test_decoder.h"

namespace {

class DiscardAppender final : public Zuq::Comm::LogAppender {
 public:
  std::string Signature() const override { return "Discard"; }
  void DispatchEvent(const Zuq::Comm::LogEvent&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // With an appender in place, the logger registers no console appender of its own.
  Zuq::Comm::Logger::AddAppender(std::make_shared<DiscardAppender>());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Zuq::Comm::MessageHandler;
  if (size == 0) return 0;
  MessageHandler::Reassembler reassembler(std::make_shared<Zuq::Comm::Testing::TestDecoder>());
  std::uint32_t state = data[0] * 2654435761u + 1;
  std::size_t at = 1;
  bool broken = false;
  while (at < size) {
    state = state * 1103515245u + 12345u;
    std::size_t chunk = 1 + (state >> 16) % 64;
    if (chunk > size - at) chunk = size - at;
    auto bytes = Zuq::Comm::IO::ByteString::CopyOf(std::span(data + at, chunk));
    at += chunk;
    MessageHandler::Reassembler::Outcome outcome = reassembler.Pickup(bytes);
    // A broken stream stays broken and gives nothing more.
    if (broken && (!outcome.broken || !outcome.responses.empty())) std::abort();
    broken = broken || outcome.broken;
    for (const auto& response : outcome.responses) {
      if (!response || (response->CmdId() & 0xFF00) != 0x0100) std::abort();
    }
  }
  return 0;
}
