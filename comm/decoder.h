#pragma once

// How the connection pump turns a message body into a message: each protocol's decoder (the
// login, API, real-time and client-to-client decoders) implements it.

#include <memory>

#include "comm/byte_string_reader.h"
#include "comm/message.h"

namespace Zuq::Comm {

class Decoder {
 public:
  virtual ~Decoder() = default;
  // The request at the reader (its command id first), or null for an id the protocol does
  // not know. May raise on a body that does not read.
  virtual std::shared_ptr<Request> DecodeRequest(IO::ByteStringReader& reader) const = 0;
  // The response at the reader, or null for an id the protocol does not know. May raise on a
  // body that does not read.
  virtual std::shared_ptr<Response> DecodeResponse(IO::ByteStringReader& reader) const = 0;
};

}  // namespace Zuq::Comm
