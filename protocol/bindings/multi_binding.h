#pragma once

// The real-time bindings: `Multi::MultiAPI` (the idle request and the hello) and the position
// processor built on it, `Zuqg::RtPacketProcessor`, with its decoder `RtProtocolDecoder`.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "comm/byte_string_reader.h"
#include "comm/decoder.h"
#include "protocol/bindings/binding.h"
#include "protocol/multi/multi.h"

namespace Zuqg::Protocol::Multi {

class MultiAPI : public Bindings::Binding<MultiProtocolDecoder, Operations, Pushes> {
 public:
  MultiAPI() = default;
  ~MultiAPI() override { Shutdown(); }

  ZUQ_MULTI_OPERATIONS(ZQ_BINDING_OPERATION)
};

}  // namespace Zuqg::Protocol::Multi

namespace Zuqg {

// The real-time connection's decoder: every frame reaches the processor whole, as an
// `RtInnerResponse`, since a frame begins with its state byte and not with a command id.
class RtProtocolDecoder final : public ::Zuq::Comm::Decoder {
 public:
  Protocol::Option<std::shared_ptr<::Zuq::Comm::Response>> DecodeResponse(
      Protocol::IO::ByteStringReader& reader) override;
  // The request's bytes, all of them, as an `RtInnerRequest` (the fake servers' side).
  Protocol::Option<std::shared_ptr<::Zuq::Comm::Request>> DecodeRequest(
      Protocol::IO::ByteStringReader& reader) override;
};

// Keeps the own position, sends one packet per `Tick` once the link is active, reads the
// server's frames and reports the nearby users at absolute positions. Its fields are guarded by
// its own lock; the callbacks run on the dispatcher without it.
class RtPacketProcessor final : public Protocol::Multi::MultiAPI {
 public:
  using PosUpdate =
      std::function<void(std::int16_t frame, const std::vector<Protocol::Multi::UserPosition>&)>;
  using ServerStateChange = std::function<void(std::int16_t state)>;

  RtPacketProcessor();
  ~RtPacketProcessor() override;

  // Both forms keep the new socket for the ticks.
  void Connect(const std::string& hostAddr, std::int32_t port, Action onConnected,
               Action onDisconnected) override;
  void Connect(const ::Zuq::Comm::IPEndPoint& hostAddr, std::int32_t port, Action onConnected,
               Action onDisconnected) override;

  // Replaces the own position record; gives the record's 16-bit timestamp (0, 1, 2, ...).
  // `exParam` must hold at least the record's ten bytes of extra data.
  std::int16_t SetMyPosition(Protocol::Multi::Float3 position, std::int16_t direction,
                             std::int16_t userState, std::vector<std::uint8_t> exParam);
  // Sends one packet (an idle request and the own position) while the link is active.
  void Tick();

  std::int16_t ServerState() const;
  Protocol::Multi::PlayerPosition MyPosition() const;
  bool RtState() const;
  void RtState(bool value);
  PosUpdate OnPosUpdate() const;
  void OnPosUpdate(PosUpdate callback);
  ServerStateChange OnServerStateChange() const;
  void OnServerStateChange(ServerStateChange callback);

  // Widens one half-precision offset component.
  static float UnpackFloatFromShort(std::int16_t half);

 protected:
  std::shared_ptr<::Zuq::Comm::Decoder> MakeDecoder() const override;
  ::Zuq::Comm::Matcher MessageDispatch(const ::Zuq::Comm::ActorRefPtr& sender,
                                       const ::Zuq::Comm::Msg& message) override;

 private:
  void OnFrame(const ::Zuq::Comm::ActorRefPtr& sender, const RtInnerResponse& frame);
  // The acknowledgement or reply that follows a frame's state byte, if any.
  Protocol::Option<std::shared_ptr<::Zuq::Comm::Response>> Decode(
      Protocol::IO::ByteStringReader& reader);
  void CleanUpRequestQueue(const ::Zuq::Comm::Response& reply);
  static Protocol::Multi::UserPosition RelativeUserPositionToUserPosition(
      const Protocol::Multi::RelativeUserPosition& up,
      const Protocol::Multi::PlayerPosition& origin);

  mutable std::mutex rtMutex_;  // guards the fields below
  std::shared_ptr<::Zuq::Comm::Tcp> socketOpt_;
  Protocol::Multi::MultiProtocolDecoder decoder_;
  // Requests waiting to leave with a tick; nothing in the processor adds to it.
  std::deque<std::shared_ptr<const ::Zuq::Comm::Request>> requests_;
  std::int64_t lastResolvedTimestamp_ = 0;
  std::int16_t positionTimeStamp_ = 0;
  std::int16_t serverState_ = 0;
  PosUpdate onPosUpdate_;
  ServerStateChange onServerStateChange_;
  bool rtState_ = false;
  Protocol::Multi::PlayerPosition myPosition_;
};

}  // namespace Zuqg
