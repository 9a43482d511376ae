#pragma once

#include <cstdint>
#include <memory>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"
#include "comm/json.h"
#include "comm/object.h"

namespace Zuq::Comm {

// The base of every protocol message. Wire form of the header, little-endian: CmdId (2
// bytes), Timestamp (8 bytes), then the message's own fields. The network client keeps its
// request id in Timestamp. Messages are Objects, so they travel between actors as they are.
class Request : public Object {
 public:
  virtual std::int16_t CmdId() const = 0;
  // The header; a message with fields of its own appends them.
  virtual IO::ByteString ToByteString() const;
  // {"timestamp": ..., "cmdid": ...}; a message with fields of its own adds them.
  virtual std::shared_ptr<JObject> ToJValue() const;

  std::int64_t Timestamp() const { return timestamp_; }
  void Timestamp(std::int64_t timestamp) { timestamp_ = timestamp; }
  int Importance() const { return 1; }

 protected:
  explicit Request(std::int64_t timestamp) : timestamp_(timestamp) {}
  // Reads Timestamp only: the decoder has already consumed the command id.
  explicit Request(IO::ByteStringReader& reader) : timestamp_(reader.ReadLongLE()) {}
  Request(const Request&) = default;
  Request& operator=(const Request&) = default;

 private:
  std::int64_t timestamp_;
};

// The base of every server answer: the request header plus ResultStatus (2 bytes; 0 is
// success).
class Response : public Request {
 public:
  IO::ByteString ToByteString() const override;
  const Response* AsResponse() const noexcept final { return this; }
  // The request's object plus "resultStatus".
  std::shared_ptr<JObject> ToJValue() const override;

  std::int16_t ResultStatus() const { return resultStatus_; }
  void ResultStatus(std::int16_t status) { resultStatus_ = status; }

 protected:
  Response(std::int64_t timestamp, std::int16_t resultStatus)
      : Request(timestamp), resultStatus_(resultStatus) {}
  // Reads Timestamp then ResultStatus (the command id is already consumed).
  explicit Response(IO::ByteStringReader& reader)
      : Request(reader), resultStatus_(reader.ReadShortLE()) {}
  Response(const Response&) = default;
  Response& operator=(const Response&) = default;

 private:
  std::int16_t resultStatus_;
};

}  // namespace Zuq::Comm
