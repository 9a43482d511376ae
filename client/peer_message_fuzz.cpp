// Feeds arbitrary bytes, as another client could send them, to the decoding step of the network
// client's message dispatch. It must answer an outcome for every input, never read past the end,
// and keep its promises: another kind byte hands on the whole input, a decoded message came with
// the kind byte of its class.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "client/peer_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ZuqgNetworkClient::DecodedPeerMessage;
  using ZuqgNetworkClient::PeerMessageKind;
  const std::span<const std::uint8_t> bytes(data, size);
  ZuqgNetworkClient::Protocol::ClientProtocolDecoder decoder;
  const auto message = ZuqgNetworkClient::DecodePeerMessage(decoder, bytes);
  using Outcome = DecodedPeerMessage::Outcome;
  switch (message.outcome) {
    case Outcome::Malformed:
    case Outcome::UnknownCommand:
      if (message.request || message.response || !message.unhandled.empty()) std::abort();
      break;
    case Outcome::Unhandled:
      if (size == 0 || data[0] == PeerMessageKind::Request || data[0] == PeerMessageKind::Response)
        std::abort();
      if (!std::equal(message.unhandled.begin(), message.unhandled.end(), bytes.begin(),
                      bytes.end()))
        std::abort();
      break;
    case Outcome::Request:
      if (data[0] != PeerMessageKind::Request || !message.request) std::abort();
      break;
    case Outcome::Response:
      if (data[0] != PeerMessageKind::Response || !message.response) std::abort();
      break;
  }
  return 0;
}
