#pragma once

// The real-time protocol: the greeting with the agent token, the position records (absolute and
// relative with half-precision offsets), the raw-frame wrappers of the real-time session and its
// log hook.

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"
#include "comm/decoder.h"
#include "comm/message.h"
#include "protocol/message.h"
#include "protocol/operations.h"
#include "protocol/responses.h"
#include "protocol/wire.h"

namespace Zuqg::Protocol::Multi {

struct Family {
  static constexpr FixedString kNamespace{"Zuqg.Protocol.Multi"};
};

using ByteArrayHelper = ::Zuqg::Protocol::ByteArrayHelper;
using ::Zuqg::Protocol::NoErrorResponse;

// The protocol's vector (12 bytes).
struct Float3 {
  float X = 0;
  float Y = 0;
  float Z = 0;
  ZQ_RECORD(Float3, X, Y, Z)
};

// Widens one half-precision offset to a float the way the servers' peers do: every exponent
// field is taken as a normal number, so 0x0000 gives 2^-15 (not 0) and 0x7C00 gives 65536 (not
// infinity). Normal halves come out exactly as IEEE 754 binary16.
// Inline: the frame reader widens three per user.
inline float UnpackFloatFromShort(std::int16_t half) {
  const auto v = static_cast<std::uint32_t>(static_cast<std::uint16_t>(half));
  const std::uint32_t bits = ((v & 0x8000u) << 16) | ((v & 0x7FFFu) << 13);
  // Adding 112 to the exponent field rebiases 15 to 127; it never carries into the sign.
  return std::bit_cast<float>(bits + 0x38000000u);
}

// An offset from a frame's origin, three half-precision numbers (6 bytes).
struct FP163 {
  std::int16_t X = 0;
  std::int16_t Y = 0;
  std::int16_t Z = 0;
  ZQ_RECORD(FP163, X, Y, Z)
};

// The own avatar as sent upstream after each IdolRequest header, and as the origin of a frame
// (30 bytes).
struct PlayerPosition {
  Float3 Position;
  std::int16_t Direction = 0;
  std::int16_t UserState = 0;
  // A 16-bit counter advanced for every position set.
  std::int16_t Timestamp = 0;
  // The last server state received.
  std::int16_t State = 0;
  std::vector<std::uint8_t> ExParam;
  ZQ_RECORD(PlayerPosition, Position, Direction, UserState, Timestamp, State,
            Wire::Fixed<10>(ExParam))
};

// Another user with an absolute position (34 bytes).
struct UserPosition {
  std::int64_t Uid = 0;
  Float3 Position;
  std::int16_t Direction = 0;
  std::int16_t UserState = 0;
  std::vector<std::uint8_t> ExParam;
  ZQ_RECORD(UserPosition, Uid, Position, Direction, UserState, Wire::Fixed<10>(ExParam))
};

// Another user as a frame carries him: offset from the frame's origin (28 bytes).
struct RelativeUserPosition {
  std::int64_t Uid = 0;
  FP163 Position;
  std::int16_t Direction = 0;
  std::int16_t UserState = 0;
  std::vector<std::uint8_t> ExParam;
  ZQ_RECORD(RelativeUserPosition, Uid, Position, Direction, UserState, Wire::Fixed<10>(ExParam))
};

// Declared with its list codec; live frames count their users in one byte instead and are
// parsed by the real-time session.
struct RtFrame {
  std::vector<RelativeUserPosition> AroundUsers;
  ZQ_RECORD(RtFrame, AroundUsers)
};

using RelativeUserPositionListHelper = ListHelper<RelativeUserPosition>;

// The state byte that heads each frame.
struct ServerState {
  static constexpr std::int16_t Login = 0;
  static constexpr std::int16_t WaitingCheckIn = 1;
  static constexpr std::int16_t GetSet = 2;
  static constexpr std::int16_t Running = 3;
  static constexpr std::int16_t WaitingShutdown = 4;
  static constexpr std::int16_t PrivateSpace = 5;
};

// The header of every upstream position packet, and its header-only reply.
ZQ_REQUEST(IdolRequest, 0){};
ZQ_RESPONSE(IdolResponse, 0){};

// The first request on a new real-time connection; the reply's status is the greeting's outcome.
ZQ_REQUEST(HelloRequest, 1) {
  std::vector<std::uint8_t> AgentToken;
  ZQ_FIELDS(Wire::Fixed<16>(AgentToken))
};
ZQ_RESPONSE(HelloResponse, 1){};

// clang-format off
#define ZUQ_MULTI_OPERATIONS(X)                                 \
  X(Idol, IdolRequest, IdolResponse, NoErrorResponse)           \
  X(Hello, HelloRequest, HelloResponse, NoErrorResponse)
// clang-format on

namespace Ops {
ZUQ_MULTI_OPERATIONS(ZQ_OPERATION_ALIAS)
}  // namespace Ops
using Operations = OperationList<void ZUQ_MULTI_OPERATIONS(ZQ_OPERATION)>;
using Pushes = TypeList<>;
static_assert(CheckTable<Operations, Pushes>());

// The decoder of the real-time connection: ids 0 and 1, the status as received.
class MultiProtocolDecoder final : public ::Zuq::Comm::Decoder {
 public:
  Option<std::shared_ptr<::Zuq::Comm::Response>> DecodeResponse(
      IO::ByteStringReader& reader) override;
  Option<std::shared_ptr<::Zuq::Comm::Request>> DecodeRequest(
      IO::ByteStringReader& reader) override;
};

}  // namespace Zuqg::Protocol::Multi

namespace Zuqg::Protocol::MultiAPI {

// The real-time family's pseudo-responses; outside Zuqg.Protocol.Multi, so their package id is 0.
struct Family {
  static constexpr FixedString kNamespace{"Zuqg.Protocol.MultiAPI"};
};
using GeneralResponse = GeneralResponseOf<Family>;

}  // namespace Zuqg::Protocol::MultiAPI

namespace Zuqg::Protocol::Wire {
// The wrappers below live in the namespace Zuqg itself.
struct ZuqgFamily {
  static constexpr FixedString kNamespace{"Zuqg"};
};
}  // namespace Zuqg::Protocol::Wire

namespace Zuqg {

// The raw bytes of one real-time packet, for the real-time session's own frame parser. Command
// id 0; Bytes is never written: ToByteString is the header alone.
struct RtInnerRequest final
    : Protocol::RequestMessage<RtInnerRequest, Protocol::Wire::ZuqgFamily, 0, "RtInnerRequest"> {
  RtInnerRequest() = default;
  explicit RtInnerRequest(Protocol::IO::ByteString bytes) : Bytes(std::move(bytes)) {}
  explicit RtInnerRequest(std::int64_t timestamp) { Timestamp(timestamp); }

  Protocol::IO::ByteString Bytes;
};

struct RtInnerResponse final
    : Protocol::ResponseMessage<RtInnerResponse, Protocol::Wire::ZuqgFamily, 0, "RtInnerResponse"> {
  RtInnerResponse() = default;
  explicit RtInnerResponse(Protocol::IO::ByteString bytes) : Bytes(std::move(bytes)) {}
  RtInnerResponse(std::int64_t timestamp, std::int16_t status) {
    Timestamp(timestamp);
    ResultStatus(status);
  }
  RtInnerResponse(std::int64_t timestamp, std::int16_t status, Protocol::IO::ByteString bytes)
      : RtInnerResponse(timestamp, status) {
    Bytes = std::move(bytes);
  }

  Protocol::IO::ByteString Bytes;
};

// The real-time log's hook, used as the plain settable callback it is (assigned, tested, called):
// a front door to the process's one log sink (comm/log_sink.h), whose target for real-time lines
// it sets and reads.
class RealtimeLogHook {
 public:
  using Function = std::function<void(std::int32_t level, std::string_view text)>;

  RealtimeLogHook& operator=(Function function);
  explicit operator bool() const;
  void operator()(std::int32_t level, std::string_view text) const;
};

// The real-time log hook and its position formatters.
struct ZuqLog {
  // Unset by default; set once before the real-time connection starts, or never. Every caller
  // tests that it is set.
  static inline RealtimeLogHook WriteLog;

  static std::string PosString(const Protocol::Multi::Float3& p);
  static std::string FP163PosString(const Protocol::Multi::FP163& p);
  static std::string PlayerPosString(const Protocol::Multi::PlayerPosition& p);
  static std::string UserPosString(const Protocol::Multi::UserPosition& p);
  static std::string RelUsrPosString(const Protocol::Multi::RelativeUserPosition& p);
};

}  // namespace Zuqg
