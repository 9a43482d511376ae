#pragma once

// A minimal protocol for pump tests: requests and responses that are only their headers, a
// decoder that knows the command ids 0x0100 to 0x01FF, and frames as a server sends them.

#include <cstdint>
#include <memory>
#include <vector>

#include "comm/decoder.h"
#include "comm/errors.h"
#include "comm/message.h"
#include "comm/packet.h"

namespace Zuq::Comm::Testing {

class TestRequest : public Request {
 public:
  TestRequest(std::int16_t cmdId, std::int64_t timestamp) : Request(timestamp), cmdId_(cmdId) {}
  std::int16_t CmdId() const override { return cmdId_; }

 private:
  std::int16_t cmdId_;
};

class TestResponse : public Response {
 public:
  TestResponse(std::int16_t cmdId, IO::ByteStringReader& reader)
      : Response(reader), cmdId_(cmdId) {}
  std::int16_t CmdId() const override { return cmdId_; }

 private:
  std::int16_t cmdId_;
};

class TestDecoder : public Decoder {
 public:
  static constexpr std::int16_t kFailingCmdId = 0x7FFF;
  static constexpr const char* kFailure = "test decoder refuses this body";

  Option<std::shared_ptr<Response>> DecodeResponse(IO::ByteStringReader& reader) override {
    std::int16_t cmdId = reader.ReadShortLE();
    if (cmdId == kFailingCmdId) throw GeneralError(kFailure);
    if ((cmdId & 0xFF00) != 0x0100) return None;
    return Some(std::shared_ptr<Response>(std::make_shared<TestResponse>(cmdId, reader)));
  }
  Option<std::shared_ptr<Request>> DecodeRequest(IO::ByteStringReader&) override { return None; }
};

// One response (header only, status 0) framed twice, as it travels on the wire.
inline std::vector<std::uint8_t> ResponseFrame(std::int16_t cmdId, std::int64_t timestamp) {
  std::vector<std::uint8_t> message;
  auto put = [&](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) message.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(static_cast<std::uint16_t>(cmdId), 2);
  put(static_cast<std::uint64_t>(timestamp), 8);
  put(0, 2);
  const IO::DummyPacketCipher cipher;
  return IO::Packet(IO::ByteString(std::move(message)), false)
      .Encode(cipher)
      .ToByteString()
      .ToArray();
}

}  // namespace Zuq::Comm::Testing
