/*
 * Drives the real-time link: it sends the player's own position, takes in the server's frames and
 * runs the opening handshake. RtHelloSequence connects, sends a hello and reports a single
 * outcome. The frame that brings the successful hello activates the processor, which restarts its
 * counter and sends a first position. Incoming packets pass the decoder unparsed;
 * GetNotificationCallback parses them, updates the shared state and returns the callbacks to run.
 * Methods ending in Locked expect their caller to hold Lock already.
 */
#include "client/rt_session.h"

#include <utility>

#include "client/util/logger.h"
#include "comm/byte_string_reader.h"

namespace ZuqgNetworkClient::InternalApi {

namespace M = Zuqg::Protocol::Multi;
using Zuq::Comm::IO::ByteString;
using Zuq::Comm::IO::ByteStringReader;

namespace {

constexpr std::int32_t kParseErrorLevel = 19;

// The 40-byte upstream packet: the IdolRequest header, then the own position's wire form as it
// was encoded when the position was built.
class PositionRequest final : public Zuq::Comm::Request {
 public:
  // Names Request's own ToByteString because the override below returns body_, which is only being
  // built here.
  PositionRequest(std::int64_t id, ByteString position)
      : Request(id), body_(Request::ToByteString() + std::move(position)) {}
  std::int16_t CmdId() const override { return 0; }
  ByteString ToByteString() const override { return body_; }

 private:
  ByteString body_;
};

M::Float3 Plus(const M::Float3& a, const M::Float3& b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
void LogParseError(const std::string& text) {
  if (Zuqg::ZuqLog::WriteLog) Zuqg::ZuqLog::WriteLog(kParseErrorLevel, text);
}

}  // namespace

// Wraps the rest of the packet unread; GetNotificationCallback parses it, where the active flag
// and the position offset are at hand.
Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Response>> RtPacketProcessor::Decoder::DecodeResponse(
    ByteStringReader& reader) {
  return Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Response>>::Some(
      std::make_shared<Zuqg::RtInnerResponse>(0, 0, reader.ReadByteString(reader.Length())));
}

Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Request>> RtPacketProcessor::Decoder::DecodeRequest(
    ByteStringReader& reader) {
  auto request = std::make_shared<Zuqg::RtInnerRequest>(reader.ReadByteString(reader.Length()));
  return Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Request>>::Some(std::move(request));
}

RtPacketProcessor::RtPacketProcessor(std::shared_ptr<const Clock> clock)
    : Session(std::make_shared<Decoder>(), std::move(clock)) {
  myPosition_.ExParam.assign(10, 0);
}

// The callback waits under the new task id. GetNotificationCallback rebuilds the response with the
// frame's request id and looks the callback up from that.
void RtPacketProcessor::Hello(
    const std::vector<std::uint8_t>& agentToken,
    std::function<void(std::shared_ptr<const M::HelloResponse>)> onSuccess) {
  Send<M::HelloResponse>(M::HelloRequest::Make(IssueTaskId(), agentToken), std::move(onSuccess));
}

// Builds and sends under one lock, so no other build can slip in between. On an inactive link it
// returns the next counter without using it up: 7 stays 7 until a record is built.
std::int16_t RtPacketProcessor::Tick(const Float3& position, std::int16_t direction,
                                     std::int16_t userState,
                                     const std::vector<std::uint8_t>& exParam) {
  auto scope = Lock.GetScopedLock();
  if (!IsRtActive()) return positionTimeStamp_;
  const std::int16_t used = BuildMyPositionLocked(position, direction, userState, exParam);
  SendMyPositionLocked();
  return used;
}

// Sends the last built record again under a new task id, but with its old timestamp.
void RtPacketProcessor::Tick() {
  auto scope = Lock.GetScopedLock();
  SendMyPositionLocked();
}

// Stores the record without sending it; the next Tick without arguments carries it.
std::int16_t RtPacketProcessor::SetMyPosition(const Float3& position, std::int16_t direction,
                                              std::int16_t userState,
                                              const std::vector<std::uint8_t>& exParam) {
  auto scope = Lock.GetScopedLock();
  return BuildMyPositionLocked(position, direction, userState, exParam);
}

std::int16_t RtPacketProcessor::BuildMyPositionLocked(const Float3& position,
                                                      std::int16_t direction,
                                                      std::int16_t userState,
                                                      const std::vector<std::uint8_t>& exParam) {
  // The number is taken before the encoding below, so a record whose encoding throws still uses
  // one up.
  const std::int16_t counter = positionTimeStamp_;
  // Adding as unsigned makes the counter wrap without signed overflow: 32767 is followed by
  // -32768, and -1 by 0.
  positionTimeStamp_ = static_cast<std::int16_t>(static_cast<std::uint16_t>(counter) + 1u);
  M::PlayerPosition next;
  // While zero is forced, the offset is left out too. Otherwise position (1, 2, 3) with offset
  // (100, 0, 0) goes out as (101, 2, 3).
  next.Position = IsZeroPositionForced() ? ZeroPosition : Plus(position, positionOffset_);
  next.Direction = direction;
  next.UserState = userState;
  next.Timestamp = counter;
  next.State = ServerState();
  next.ExParam = exParam;
  ByteString bytes = next.ToByteString();  // "Array size too short" before anything changes
  myPosition_ = std::move(next);
  myPositionBytes_ = std::move(bytes);
  return counter;
}

void RtPacketProcessor::SendMyPositionLocked() {
  SendInsideLock(std::make_shared<PositionRequest>(IssueTaskId(), myPositionBytes_));
}

// A new link starts from the zero position with counter 0, whatever an earlier room left behind.
void RtPacketProcessor::ActivateLocked() {
  // The flag and the counter have to be set before the build, which reads both; the first packet
  // then carries the zero position and counter 0, and the next build gets 1.
  isZeroPositionForced_.store(true, std::memory_order_release);
  waitingCounter_ = WaitingCounterInitial;
  isRtActive_.store(true, std::memory_order_release);
  positionTimeStamp_ = 0;
  BuildMyPositionLocked(M::Float3{}, 0, 0, std::vector<std::uint8_t>(10, 0));
  SendMyPositionLocked();
}

RtPacketProcessor::Float3 RtPacketProcessor::PositionOffset() const {
  auto scope = const_cast<util::NonreentrantLock&>(Lock).GetScopedLock();
  return positionOffset_;
}

// Takes effect from the next build; bytes already stored keep the old offset.
void RtPacketProcessor::PositionOffset(const Float3& offset) {
  auto scope = Lock.GetScopedLock();
  positionOffset_ = offset;
}

// Reads the atomic without Lock, so code that already holds the nonreentrant lock can call it.
bool RtPacketProcessor::IsZeroPositionForced() const {
  return isZeroPositionForced_.load(std::memory_order_acquire);
}

void RtPacketProcessor::IsZeroPositionForced(bool forced) {
  auto scope = Lock.GetScopedLock();
  isZeroPositionForced_.store(forced, std::memory_order_release);
  // Forcing again restarts the countdown, even if zero was already forced.
  if (forced) waitingCounter_ = WaitingCounterInitial;
}

void RtPacketProcessor::OnDisconnectedInternal() {
  isRtActive_.store(false, std::memory_order_release);
}

Session::Callback RtPacketProcessor::GetNotificationCallback(const ResponsePtr& response) {
  const auto* bytes = dynamic_cast<const Zuqg::RtInnerResponse*>(response.get());
  if (!bytes) return nullptr;
  // Sampled before the frame is handled, because a hello in this very frame may switch the flag
  // on.
  const bool wasActive = IsRtActive();
  frame_.Read(bytes->Bytes, wasActive, positionOffset_);
  if (frame_.HasState) {
    const std::uint8_t state = frame_.State;
    serverState_.store(state, std::memory_order_release);
    if (IsZeroPositionForced()) {
      // Zero is released once the countdown drops below 0: from 2, three such frames give 1, 0 and
      // -1, and the third releases it. Any other state sets the counter to 0, so the first Running
      // or PrivateSpace frame after it releases at once.
      if (state == M::ServerState::Running || state == M::ServerState::PrivateSpace) {
        if (--waitingCounter_ < 0) isZeroPositionForced_.store(false, std::memory_order_release);
      } else {
        waitingCounter_ = 0;
      }
    }
  }
  ResponsePtr inner;
  if (frame_.Inner == M::FrameRecord::InnerKind::Idol) {
    inner = M::IdolResponse::Make(frame_.RequestId, 0);
  } else if (frame_.Inner == M::FrameRecord::InnerKind::Hello) {
    // Runs after the state handling above, so a state in the hello's own frame does not shorten
    // the new countdown. A repeated hello on an active link restarts nothing, though its response
    // is still looked up.
    if (frame_.ResultStatus == 0 && !wasActive) ActivateLocked();
    inner = M::HelloResponse::Make(frame_.RequestId, frame_.ResultStatus);
  }
  Callback taskCallback = inner ? GetResponseCallback(inner) : nullptr;
  std::function<void()> positionUpdate;
  if (frame_.HasUsers) {
    // Running this moves the users out, so it can deliver them only once. OnPosUpdate is looked up
    // when the callback runs, not when the frame is read.
    positionUpdate = [this, serverFrame = frame_.ServerFrame,
                      users = std::move(frame_.Users)]() mutable {
      if (OnPosUpdate) OnPosUpdate(serverFrame, std::move(users));
    };
  }
  // A frame cut short loses what was not read whole, its position update first of all.
  if (frame_.Error) LogParseError(frame_.Error);
  if (!taskCallback && !positionUpdate) return nullptr;
  // The response callback goes first, so whoever waits for a hello hears of it before the users of
  // the same frame.
  return [taskCallback = std::move(taskCallback), positionUpdate = std::move(positionUpdate)] {
    if (taskCallback) taskCallback();
    if (positionUpdate) positionUpdate();
  };
}

}  // namespace ZuqgNetworkClient::InternalApi

namespace ZuqgNetworkClient {

namespace MA = Zuqg::Protocol::MultiAPI;

std::shared_ptr<RtHelloSequence> RtHelloSequence::Create(
    std::shared_ptr<InternalApi::RtPacketProcessor> rt, std::string serverAddress,
    std::int32_t port, bool useSsl, bool useIpv6, std::vector<std::uint8_t> rtToken,
    Callback callback) {
  // Has to be owned by a shared_ptr before Execute runs, since shared_from_this throws without
  // one.
  std::shared_ptr<RtHelloSequence> sequence(new RtHelloSequence());
  sequence->rt_ = std::move(rt);
  sequence->serverAddress_ = std::move(serverAddress);
  sequence->port_ = port;
  sequence->useSsl_ = useSsl;
  sequence->useIpv6_ = useIpv6;
  sequence->rtToken_ = std::move(rtToken);
  sequence->callback_ = std::move(callback);
  return sequence;
}

void RtHelloSequence::Execute() {
  rt_->UseSSL(useSsl_);
  rt_->UseV6(useIpv6_);
  rt_->Connect(serverAddress_, port_,
               [self = shared_from_this()](bool connected) { self->OnConnected(connected); });
}

void RtHelloSequence::OnConnected(bool connected) {
  if (!connected) {
    Finish(MA::GeneralResponse::ConnectionFailure());
    return;
  }
  // Hooked before the hello is sent, so a link lost while waiting for the answer also ends the
  // sequence. The weak pointer keeps the handler from owning the sequence, which itself owns rt_.
  outcome_.Hook(rt_->OnDisconnected, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    util::Logger::Print("Lobby Disconnected!");
    self->Finish(MA::GeneralResponse::Disconnected());
  });
  rt_->Hello(rtToken_, [self = shared_from_this()](
                           std::shared_ptr<const Zuqg::Protocol::Multi::HelloResponse> r) {
    util::Logger::Print("Lobby Hello response");
    if (r && r->ResultStatus() == 0) {
      self->Finish(MA::GeneralResponse::Success());
    } else {
      // A refused hello is passed on as it came, so the callback can read its status; a null
      // response is passed on as null.
      self->Finish(r);
    }
  });
}

void RtHelloSequence::Finish(Session::ResponsePtr response) {
  // The first outcome wins: a disconnect after a successful hello finds it claimed and does not
  // run the callback again.
  if (!outcome_.Claim()) return;
  if (callback_) callback_(CallbackResponse{std::move(response)});
}

}  // namespace ZuqgNetworkClient
