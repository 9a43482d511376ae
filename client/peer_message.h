#pragma once

// One client-to-client message as it travels inside the API server's client-bytes messages: a
// kind byte (0 request, 1 response, anything else data this client does not handle), then the
// message's own header and body. The bytes come from other players (or the area's master bot)
// and are decoded as untrusted input.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "comm/byte_string.h"
#include "comm/message.h"
#include "protocol/peer/peer.h"

namespace ZuqgNetworkClient {

struct PeerMessageKind {
  static constexpr std::uint8_t Request = 0;
  static constexpr std::uint8_t Response = 1;
};

// What the dispatch makes of a received message.
struct DecodedPeerMessage {
  enum class Outcome : std::uint8_t {
    Request,         // `request` holds it
    Response,        // `response` holds it
    Unhandled,       // another kind byte: `unhandled` holds the whole message, kind byte included
    UnknownCommand,  // a command of no peer message: dropped without a word
    Malformed,       // empty, cut short or otherwise broken: dropped
  };
  Outcome outcome = Outcome::Malformed;
  std::shared_ptr<const Zuq::Comm::Request> request;
  std::shared_ptr<const Zuq::Comm::Response> response;
  std::vector<std::uint8_t> unhandled;
};

// Never reads past the end of `bytes` and never throws for bad bytes.
DecodedPeerMessage DecodePeerMessage(Protocol::ClientProtocolDecoder& decoder,
                                     std::span<const std::uint8_t> bytes);

// The kind byte, then the message's encoding.
std::vector<std::uint8_t> FramePeerMessage(std::uint8_t kind,
                                           const Zuq::Comm::IO::ByteString& encoded);

}  // namespace ZuqgNetworkClient
