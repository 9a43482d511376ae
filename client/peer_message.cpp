#include "client/peer_message.h"

#include <exception>

namespace ZuqgNetworkClient {

using Zuq::Comm::IO::ByteString;
using Zuq::Comm::IO::ByteStringReader;
using Outcome = DecodedPeerMessage::Outcome;

namespace {

// A request or a response: the decoder's answer into its slot, or UnknownCommand for an id the
// tables do not hold.
template <class Decoded, class Slot>
void Take(DecodedPeerMessage& out, Decoded decoded, Slot& slot, Outcome outcome) {
  if (!decoded) {
    out.outcome = Outcome::UnknownCommand;
    return;
  }
  slot = *std::move(decoded);
  out.outcome = outcome;
}

}  // namespace

DecodedPeerMessage DecodePeerMessage(Protocol::ClientProtocolDecoder& decoder,
                                     std::span<const std::uint8_t> bytes) {
  DecodedPeerMessage out;
  ByteStringReader reader(ByteString::CopyOf(bytes));
  const auto kind = reader.TryReadByte();
  if (!kind) return out;  // an empty list carries no message at all
  try {
    if (*kind == PeerMessageKind::Request) {
      Take(out, decoder.DecodeRequest(reader), out.request, Outcome::Request);
    } else if (*kind == PeerMessageKind::Response) {
      Take(out, decoder.DecodeResponse(reader), out.response, Outcome::Response);
    } else {
      // Handed on whole: step back over the kind byte and take everything to the end.
      reader.Rewind(1);
      out.unhandled = reader.ReadBytes(reader.Length());
      out.outcome = Outcome::Unhandled;
    }
  } catch (const std::exception&) {
    // Every read checks its bytes before it moves, so a message cut short ends here.
    out = DecodedPeerMessage{};
  }
  return out;
}

std::vector<std::uint8_t> FramePeerMessage(std::uint8_t kind, const ByteString& encoded) {
  std::vector<std::uint8_t> out;
  out.reserve(1 + encoded.Length());
  out.push_back(kind);
  for (const auto& part : encoded.Parts()) {
    const auto view = part.View();
    out.insert(out.end(), view.begin(), view.end());
  }
  return out;
}

}  // namespace ZuqgNetworkClient
