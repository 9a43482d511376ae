#pragma once

// The notices a socket actor tells its handler, and the message that carries plaintext from a
// socket to its delegate. Byte strings travel as `Boxed<IO::ByteString>` (`ToMsg(bytes)`).

#include <cstdint>
#include <string>

#include "comm/byte_string.h"
#include "comm/holder.h"
#include "comm/ip_end_point.h"
#include "comm/object.h"
#include "comm/option.h"

namespace Zuq::Comm {

enum class SocketMessage : std::int32_t {
  Connected = 0,
  Disconnected = 1,
  Closed = 2,
  Error = 3,
  IsConnected = 4,
};

std::string ToString(SocketMessage value);

struct SocketMessages {
  // The one shared message (a `Boxed<SocketMessage>`) of each value.
  static const Msg& Box(SocketMessage value);
};

// Plaintext that a socket hands to its delegate for encryption.
class ForwardedBytes : public Object {
 public:
  explicit ForwardedBytes(Option<IO::ByteString> bytes) : Bytes(std::move(bytes)) {}
  Option<IO::ByteString> Bytes;
};

// A datagram: the end point it comes from or goes to, and its bytes. An empty end point stands
// for a missing target (a send to it is refused with an error line).
using EndPointBytes = Pair<Option<IPEndPoint>, IO::ByteString>;

}  // namespace Zuq::Comm
