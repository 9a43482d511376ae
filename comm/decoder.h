#pragma once

#include <memory>

#include "comm/byte_string_reader.h"
#include "comm/message.h"
#include "comm/option.h"

namespace Zuq::Comm {

// Turns the bytes of one message (command id first) into the message, or none for a command
// id the decoder does not know. Implemented by each protocol's decoder; the connection pump
// calls DecodeResponse on every frame it receives, and a fake server calls DecodeRequest.
// Bytes cut short or otherwise malformed raise an error; the connection pump logs it and drops
// the connection.
class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual Option<std::shared_ptr<Request>> DecodeRequest(IO::ByteStringReader& reader) = 0;
  virtual Option<std::shared_ptr<Response>> DecodeResponse(IO::ByteStringReader& reader) = 0;
};

}  // namespace Zuq::Comm
