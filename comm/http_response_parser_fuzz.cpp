// Feeds the HTTP response parser arbitrary bytes, split at points the input chooses, with and
// without a body handler, and checks what it reports.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "comm/http_response_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace Zuq::Comm;
  // The first byte chooses the piece length and whether a body handler streams the body.
  const std::size_t step = (data[0] & 0x3F) + 1;
  const bool streamed = (data[0] & 0x40) != 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  HttpResposeParser parser;
  std::size_t streamedBytes = 0;
  bool last = false;
  if (streamed) {
    parser.BodyHandler = [&](const IO::ByteString& bytes, HttpBodyContinuityFlag flag) {
      if (last) std::abort();  // nothing after the last piece
      streamedBytes += bytes.Length();
      last = flag == HttpBodyContinuityFlag::Last;
    };
  }
  parser.Begin();
  bool ended = false;
  while (!input.empty() && !ended) {
    const std::string_view piece = input.substr(0, step);
    input.remove_prefix(piece.size());
    parser.Add(piece);
    const auto result = parser.Parse();
    if (result.IsLeft()) {
      ended = true;
    } else if (result.Right().Get().NonEmpty()) {
      const HttpResponse& response = *result.Right().Get();
      if (response.Status < 100 || response.Status > 999) std::abort();
      if (streamed && (!last || !response.Body.IsEmpty())) std::abort();
      ended = true;
    }
  }
  if (!ended) parser.Finish();
  return 0;
}
