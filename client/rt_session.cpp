#include "client/rt_session.h"

#include <exception>
#include <utility>

#include "client/util/logger.h"
#include "comm/byte_string_reader.h"

namespace ZuqgNetworkClient::InternalApi {

namespace M = Zuqg::Protocol::Multi;
using Zuq::Comm::IO::ByteString;
using Zuq::Comm::IO::ByteStringReader;

namespace {

constexpr std::int32_t kParseErrorLevel = 19;

// The 40-byte upstream packet: the IdolRequest header, then the own position, encoded before it
// is handed over so that an encoding error reaches the ticking thread.
class PositionRequest final : public Zuq::Comm::Request {
 public:
  PositionRequest(std::int64_t id, ByteString position)
      : Request(id), _body(Request::ToByteString() + std::move(position)) {}
  std::int16_t CmdId() const override { return 0; }
  ByteString ToByteString() const override { return _body; }

 private:
  ByteString _body;
};

M::Float3 Plus(const M::Float3& a, const M::Float3& b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
M::Float3 Minus(const M::Float3& a, const M::Float3& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

void LogParseError(const std::string& text) {
  if (Zuqg::ZuqLog::WriteLog) Zuqg::ZuqLog::WriteLog(kParseErrorLevel, text);
}

}  // namespace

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
  _myPosition.ExParam.assign(10, 0);
}

void RtPacketProcessor::Hello(
    const std::vector<std::uint8_t>& agentToken,
    std::function<void(std::shared_ptr<const M::HelloResponse>)> onSuccess) {
  Send<M::HelloResponse>(M::HelloRequest::Make(IssueTaskId(), agentToken), std::move(onSuccess));
}

std::int16_t RtPacketProcessor::Tick(const Float3& position, std::int16_t direction,
                                     std::int16_t userState,
                                     const std::vector<std::uint8_t>& exParam) {
  auto scope = Lock.GetScopedLock();
  if (!IsRtActive()) return _positionTimeStamp;
  const std::int16_t used = BuildMyPositionLocked(position, direction, userState, exParam);
  SendMyPositionLocked();
  return used;
}

std::int16_t RtPacketProcessor::BuildMyPositionLocked(const Float3& position,
                                                      std::int16_t direction,
                                                      std::int16_t userState,
                                                      const std::vector<std::uint8_t>& exParam) {
  const std::int16_t counter = _positionTimeStamp;
  _positionTimeStamp = static_cast<std::int16_t>(static_cast<std::uint16_t>(counter) + 1u);
  M::PlayerPosition next;
  next.Position = IsZeroPositionForced() ? M::Float3{} : Plus(position, _positionOffset);
  next.Direction = direction;
  next.UserState = userState;
  next.Timestamp = counter;
  next.State = ServerState();
  next.ExParam = exParam;
  next.ToByteString();  // "Array size too short" before anything changes
  _myPosition = std::move(next);
  return counter;
}

void RtPacketProcessor::SendMyPositionLocked() {
  PostInsideLock(std::make_shared<PositionRequest>(IssueTaskId(), _myPosition.ToByteString()));
}

// A new link starts from the zero position with counter 0, whatever an earlier room left behind.
void RtPacketProcessor::ActivateLocked() {
  _isZeroPositionForced.store(true, std::memory_order_release);
  _waitingCounter = WaitingCounterInitial;
  _isRtActive.store(true, std::memory_order_release);
  _positionTimeStamp = 0;
  BuildMyPositionLocked(M::Float3{}, 0, 0, std::vector<std::uint8_t>(10, 0));
  SendMyPositionLocked();
}

RtPacketProcessor::Float3 RtPacketProcessor::PositionOffset() const {
  auto scope = const_cast<util::NonreentrantLock&>(Lock).GetScopedLock();
  return _positionOffset;
}

void RtPacketProcessor::PositionOffset(const Float3& offset) {
  auto scope = Lock.GetScopedLock();
  _positionOffset = offset;
}

bool RtPacketProcessor::IsZeroPositionForced() const {
  return _isZeroPositionForced.load(std::memory_order_acquire);
}

void RtPacketProcessor::IsZeroPositionForced(bool forced) {
  auto scope = Lock.GetScopedLock();
  _isZeroPositionForced.store(forced, std::memory_order_release);
  if (forced) _waitingCounter = WaitingCounterInitial;
}

void RtPacketProcessor::OnDisconnectedInternal() {
  _isRtActive.store(false, std::memory_order_release);
}

RtPacketProcessor::Positions RtPacketProcessor::ReadPositions(ByteStringReader& reader,
                                                              const Float3& offset) {
  Positions positions;
  positions.ServerFrame = reader.ReadShortLE();
  const M::PlayerPosition own = M::PlayerPosition::Read(reader);
  if (reader.Length() == 0) return positions;
  const M::Float3 origin = Minus(own.Position, offset);
  const std::uint8_t count = reader.ReadByte();
  std::vector<UserPosition> users;
  users.reserve(count);
  for (std::uint8_t i = 0; i < count; ++i) {
    auto rel = M::RelativeUserPosition::Read(reader);
    UserPosition user;
    user.Uid = rel.Uid;
    user.Position = Plus(origin, M::Float3{M::UnpackFloatFromShort(rel.Position.X),
                                           M::UnpackFloatFromShort(rel.Position.Y),
                                           M::UnpackFloatFromShort(rel.Position.Z)});
    user.Direction = rel.Direction;
    user.UserState = rel.UserState;
    user.ExParam = std::move(rel.ExParam);
    users.push_back(std::move(user));
  }
  positions.Users = std::move(users);
  return positions;
}

Session::Callback RtPacketProcessor::GetNotificationCallback(const ResponsePtr& response) {
  const auto frame = std::dynamic_pointer_cast<const Zuqg::RtInnerResponse>(response);
  if (!frame) return nullptr;
  const bool wasActive = IsRtActive();
  Callback taskCallback;
  std::function<void()> positionUpdate;
  try {
    ByteStringReader reader(frame->Bytes);
    const std::uint8_t state = reader.ReadByte();
    _serverState.store(state, std::memory_order_release);
    if (IsZeroPositionForced()) {
      if (state == M::ServerState::Running || state == M::ServerState::PrivateSpace) {
        if (--_waitingCounter < 0) _isZeroPositionForced.store(false, std::memory_order_release);
      } else {
        _waitingCounter = 0;
      }
    }
    ResponsePtr inner;
    {
      ByteStringReader peek(frame->Bytes);
      peek.ReadByte();
      if (peek.ReadShortLE() == 0) {
        reader.ReadShortLE();
        inner = M::IdolResponse::Make(reader.ReadLongLE(), 0);
      } else {
        // The decoder reads the command id itself; the frame goes on from where it stops.
        ByteStringReader body(frame->Bytes);
        body.ReadByte();
        auto decoded = _multiProtocolDecoder.DecodeResponse(body);
        if (decoded.NonEmpty()) inner = decoded.Get();
        reader = std::move(body);
      }
    }
    if (auto hello = std::dynamic_pointer_cast<const M::HelloResponse>(inner)) {
      if (hello->ResultStatus() == 0 && !wasActive) ActivateLocked();
    }
    if (inner) taskCallback = GetResponseCallback(inner);
    if (wasActive) {
      Positions positions = ReadPositions(reader, _positionOffset);
      if (positions.Users) {
        positionUpdate = [this, serverFrame = positions.ServerFrame,
                          users = std::move(*positions.Users)]() mutable {
          if (OnPosUpdate) OnPosUpdate(serverFrame, std::move(users));
        };
      }
    }
  } catch (const std::exception& error) {
    // A frame cut short loses its position update, and only that.
    LogParseError(error.what());
  }
  if (!taskCallback && !positionUpdate) return nullptr;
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
  std::shared_ptr<RtHelloSequence> sequence(new RtHelloSequence());
  sequence->_rt = std::move(rt);
  sequence->_serverAddress = std::move(serverAddress);
  sequence->_port = port;
  sequence->_useSsl = useSsl;
  sequence->_useIpv6 = useIpv6;
  sequence->_rtToken = std::move(rtToken);
  sequence->_callback = std::move(callback);
  return sequence;
}

void RtHelloSequence::Execute() {
  _rt->UseSSL(_useSsl);
  _rt->UseV6(_useIpv6);
  _rt->Connect(_serverAddress, _port,
               [self = shared_from_this()](bool connected) { self->OnConnected(connected); });
}

void RtHelloSequence::OnConnected(bool connected) {
  if (!connected) {
    Finish(MA::GeneralResponse::ConnectionFailure());
    return;
  }
  _outcome.Hook(_rt->OnDisconnected, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    util::Logger::Print("Lobby Disconnected!");
    self->Finish(MA::GeneralResponse::Disconnected());
  });
  _rt->Hello(_rtToken, [self = shared_from_this()](
                           std::shared_ptr<const Zuqg::Protocol::Multi::HelloResponse> r) {
    util::Logger::Print("Lobby Hello response");
    if (r && r->ResultStatus() == 0) {
      self->Finish(MA::GeneralResponse::Success());
    } else {
      self->Finish(r);
    }
  });
}

void RtHelloSequence::Finish(Session::ResponsePtr response) {
  if (!_outcome.Claim()) return;
  if (_callback) _callback(CallbackResponse{std::move(response)});
}

}  // namespace ZuqgNetworkClient
