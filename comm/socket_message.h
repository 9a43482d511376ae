#pragma once

// The notices a socket actor tells its handler, and the messages that carry bytes between a
// socket, its delegate and its handler.

#include <cstdint>
#include <optional>
#include <string>

#include "comm/actor.h"
#include "comm/byte_string.h"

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
  // One shared boxed message per value.
  static const Msg& Box(SocketMessage value);
  static std::optional<SocketMessage> Unbox(const Msg& message);
};

// Bytes as a message (received chunks, plaintext, records to write).
class ByteStringMessage : public Object {
 public:
  explicit ByteStringMessage(IO::ByteString bytes) : Bytes(std::move(bytes)) {}
  // Names the length only: the bytes may hold credentials.
  std::string ToString() const override;
  const IO::ByteString Bytes;
};

Msg MakeByteStringMessage(IO::ByteString bytes);
// The bytes a message carries, or null for any other message.
const IO::ByteString* AsByteString(const Msg& message);

// Plaintext that a socket hands to its delegate for encryption.
class ForwardedBytes : public Object {
 public:
  explicit ForwardedBytes(std::optional<IO::ByteString> bytes) : Bytes(std::move(bytes)) {}
  std::string ToString() const override { return "ForwardedBytes"; }
  std::optional<IO::ByteString> Bytes;
};

Msg MakeForwardedBytes(IO::ByteString bytes);

}  // namespace Zuq::Comm
