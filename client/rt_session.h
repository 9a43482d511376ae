#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/sequence_outcome.h"
#include "client/session.h"
#include "protocol/multi/frame.h"
#include "protocol/multi/multi.h"

namespace ZuqgNetworkClient::InternalApi {

// The session to the real-time server. Once greeted it sends the own position on every tick and
// reads every frame the server sends: its state, acknowledgements, the hello's answer and the
// nearby users, which it turns into absolute positions for OnPosUpdate.
//
// Threads: frames are parsed on the dispatcher thread and ticks run on the position timer's
// thread, both under the session's lock, which guards the counter, the last built position, the
// offset and the zero-position counter; the flags are atomic. Position packets go to the
// connection's pump, so no socket write happens under the lock.
class RtPacketProcessor final : public Session {
 public:
  using Float3 = Zuqg::Protocol::Multi::Float3;
  using FrameUser = Zuqg::Protocol::Multi::FrameUser;
  // The nearby users of one frame at absolute positions in the local frame, in frame order.
  using PosUpdate = std::function<void(std::int16_t serverFrame, std::vector<FrameUser>)>;

  static constexpr std::int32_t WaitingCounterInitial = 2;
  // The position sent while the zero-position lock holds.
  static inline const Float3 ZeroPosition{0, 0, 0};

  // Wraps each whole frame body, so that every frame reaches the frame parser.
  class Decoder final : public Zuq::Comm::Decoder {
   public:
    Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Response>> DecodeResponse(
        Zuq::Comm::IO::ByteStringReader& reader) override;
    Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Request>> DecodeRequest(
        Zuq::Comm::IO::ByteStringReader& reader) override;
  };

  explicit RtPacketProcessor(std::shared_ptr<const Clock> clock = Clock::Steady());

  // Set once, before the first connection; called on the dispatcher thread.
  PosUpdate OnPosUpdate;

  void Hello(
      const std::vector<std::uint8_t>& agentToken,
      std::function<void(std::shared_ptr<const Zuqg::Protocol::Multi::HelloResponse>)> onSuccess);

  // Builds the own position and, while active, sends it; answers the counter used (the current
  // one, unchanged, while inactive). Throws when exParam is shorter than 10 bytes, after the
  // counter has advanced; nothing is sent then.
  std::int16_t Tick(const Float3& position, std::int16_t direction, std::int16_t userState,
                    const std::vector<std::uint8_t>& exParam);
  // Sends the last built position again, active or not (nothing goes out unless connected).
  void Tick();
  // Builds the own position without sending it; answers the counter used. Throws as Tick does.
  std::int16_t SetMyPosition(const Float3& position, std::int16_t direction, std::int16_t userState,
                             const std::vector<std::uint8_t>& exParam);

  Float3 PositionOffset() const;
  void PositionOffset(const Float3& offset);
  bool IsZeroPositionForced() const;
  void IsZeroPositionForced(bool forced);
  bool IsRtActive() const { return isRtActive_.load(std::memory_order_acquire); }
  // Without the lock, as the flag's readers expect; the next hello or loss sets it again.
  void IsRtActive(bool active) { isRtActive_.store(active, std::memory_order_release); }
  std::int16_t ServerState() const { return serverState_.load(std::memory_order_acquire); }

 protected:
  void OnDisconnectedInternal() override;
  Callback GetNotificationCallback(const ResponsePtr& response) override;

 private:
  // Under the lock.
  std::int16_t BuildMyPositionLocked(const Float3& position, std::int16_t direction,
                                     std::int16_t userState,
                                     const std::vector<std::uint8_t>& exParam);
  void SendMyPositionLocked();
  void ActivateLocked();

  // Under the lock:
  Zuqg::Protocol::Multi::FrameRecord frame_;  // the frame being parsed, reused
  std::int16_t positionTimeStamp_ = 0;
  Zuqg::Protocol::Multi::PlayerPosition myPosition_;
  Zuq::Comm::IO::ByteString myPositionBytes_;  // its wire form, encoded once when it is built
  Float3 positionOffset_;
  std::int32_t waitingCounter_ = 0;
  // Also set without the lock by their setters:
  std::atomic<bool> isZeroPositionForced_{false};
  std::atomic<bool> isRtActive_{false};
  std::atomic<std::int16_t> serverState_{0};
};

}  // namespace ZuqgNetworkClient::InternalApi

namespace ZuqgNetworkClient {

// Connects the real-time session and greets it with the room's token. The outcome arrives on the
// real-time dispatcher thread, or on the polling thread after the hello's time-out.
class RtHelloSequence : public std::enable_shared_from_this<RtHelloSequence> {
 public:
  struct CallbackResponse {
    Session::ResponsePtr Response;
  };
  using Callback = std::function<void(const CallbackResponse&)>;

  static std::shared_ptr<RtHelloSequence> Create(std::shared_ptr<InternalApi::RtPacketProcessor> rt,
                                                 std::string serverAddress, std::int32_t port,
                                                 bool useSsl, bool useIpv6,
                                                 std::vector<std::uint8_t> rtToken,
                                                 Callback callback);
  void Execute();

 private:
  RtHelloSequence() = default;
  void OnConnected(bool connected);
  void Finish(Session::ResponsePtr response);

  std::shared_ptr<InternalApi::RtPacketProcessor> rt_;
  Callback callback_;
  std::string serverAddress_;
  std::int32_t port_ = 0;
  bool useSsl_ = false;
  bool useIpv6_ = false;
  std::vector<std::uint8_t> rtToken_;
  SequenceOutcome outcome_;
};

}  // namespace ZuqgNetworkClient
