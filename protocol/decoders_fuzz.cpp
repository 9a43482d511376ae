// Feeds arbitrary bytes to the login, real-time, client-to-client and API decoders. The first
// byte picks the decoder and whether a request or a response is decoded. A decoder may only
// answer a message, none or a DecodeError; what it decodes must encode, and encoding is stable:
// decoding the encoded bytes again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "protocol/api/api.h"
#include "protocol/login/login.h"
#include "protocol/multi/multi.h"
#include "protocol/peer/peer.h"

namespace {

using Zuq::Comm::IO::ByteString;
using Zuq::Comm::IO::ByteStringReader;

std::shared_ptr<Zuq::Comm::Request> Decode(Zuq::Comm::Decoder& decoder, bool request,
                                           ByteStringReader& reader) {
  if (request) return decoder.DecodeRequest(reader).GetOrElse(nullptr);
  return decoder.DecodeResponse(reader).GetOrElse(nullptr);
}

template <class D>
void Check(bool request, const ByteString& bytes) {
  D decoder;
  ByteStringReader reader(bytes);
  std::shared_ptr<Zuq::Comm::Request> message;
  try {
    message = Decode(decoder, request, reader);
  } catch (const Zuqg::Protocol::DecodeError&) {
    return;
  }
  if (!message) {
    if (reader.Position() != 2) std::abort();  // nothing is read after an unknown id
    return;
  }
  if (reader.Position() > bytes.Length()) std::abort();
  const ByteString once = message->ToByteString();
  ByteStringReader again(once);
  const auto twice = Decode(decoder, request, again);
  if (!twice || again.Length() != 0 || twice->ToByteString() != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool request = (data[0] & 0x80) != 0;
  const ByteString bytes = ByteString::CopyOf(std::span<const std::uint8_t>(data + 1, size - 1));
  switch (data[0] & 0x03) {
    case 0:
      Check<Zuqg::Protocol::Login::LoginProtocolDecoder>(request, bytes);
      break;
    case 1:
      Check<Zuqg::Protocol::Multi::MultiProtocolDecoder>(request, bytes);
      break;
    case 2:
      Check<ZuqgNetworkClient::Protocol::ClientProtocolDecoder>(request, bytes);
      break;
    default:
      Check<Zuqg::Protocol::Api::ProtocolDecoder>(request, bytes);
      break;
  }
  return 0;
}
