#include "protocol/bindings/multi_binding.h"

#include <exception>
#include <string>
#include <utility>

#include "comm/packet.h"

namespace Zuqg {

namespace Comm = ::Zuq::Comm;
using Comm::ActorRefPtr;
using Comm::Matched;
using Comm::Matcher;
using Comm::Msg;
using Protocol::Option;
using Protocol::IO::ByteString;
using Protocol::IO::ByteStringReader;
namespace Multi = Protocol::Multi;

Option<std::shared_ptr<Comm::Response>> RtProtocolDecoder::DecodeResponse(
    ByteStringReader& reader) {
  ByteString bytes = reader.ReadByteString(reader.Length());
  return Option<std::shared_ptr<Comm::Response>>::Some(
      std::make_shared<RtInnerResponse>(0, 0, std::move(bytes)));
}

Option<std::shared_ptr<Comm::Request>> RtProtocolDecoder::DecodeRequest(ByteStringReader& reader) {
  ByteString bytes = reader.ReadByteString(reader.Length());
  return Option<std::shared_ptr<Comm::Request>>::Some(
      std::make_shared<RtInnerRequest>(std::move(bytes)));
}

RtPacketProcessor::RtPacketProcessor() {
  myPosition_.ExParam.assign(10, 0);
}

RtPacketProcessor::~RtPacketProcessor() {
  Shutdown();
}

std::shared_ptr<Comm::Decoder> RtPacketProcessor::MakeDecoder() const {
  return std::make_shared<RtProtocolDecoder>();
}

void RtPacketProcessor::Connect(const std::string& hostAddr, std::int32_t port, Action onConnected,
                                Action onDisconnected) {
  auto tcp = StartConnection(hostAddr, port, std::move(onConnected), std::move(onDisconnected));
  std::lock_guard lock(rtMutex_);
  if (tcp) socketOpt_ = std::move(tcp);
}

void RtPacketProcessor::Connect(const Comm::IPEndPoint& hostAddr, std::int32_t port,
                                Action onConnected, Action onDisconnected) {
  auto tcp = StartConnection(hostAddr, port, std::move(onConnected), std::move(onDisconnected));
  std::lock_guard lock(rtMutex_);
  if (tcp) socketOpt_ = std::move(tcp);
}

std::int16_t RtPacketProcessor::SetMyPosition(Multi::Float3 position, std::int16_t direction,
                                              std::int16_t userState,
                                              std::vector<std::uint8_t> exParam) {
  std::lock_guard lock(rtMutex_);
  const std::int16_t t = positionTimeStamp_;
  positionTimeStamp_ = static_cast<std::int16_t>(static_cast<std::uint16_t>(t) + 1u);
  Multi::PlayerPosition next;
  next.Position = position;
  next.Direction = direction;
  next.UserState = userState;
  next.Timestamp = t;
  next.State = serverState_;
  next.ExParam = std::move(exParam);
  myPosition_ = std::move(next);
  return t;
}

void RtPacketProcessor::Tick() {
  std::shared_ptr<const Comm::Request> queued;
  std::shared_ptr<Comm::Tcp> socket;
  Multi::PlayerPosition position;
  {
    std::lock_guard lock(rtMutex_);
    if (!rtState_ || !socketOpt_) return;
    if (!requests_.empty()) {
      queued = std::move(requests_.front());
      requests_.pop_front();
    }
    socket = socketOpt_;
    position = myPosition_;
  }
  ByteString payload =
      queued ? queued->ToByteString() : Multi::IdolRequest::Make(Timestamp())->ToByteString();
  payload = payload + position.ToByteString();
  const Protocol::IO::DummyPacketCipher cipher;
  ByteString bytes = Protocol::IO::Packet(payload, false).Encode(cipher).ToByteString();
  // Straight to the socket: position packets do not wait behind the pump's requests.
  socket->Tell(Context(), Comm::ToMsg(std::move(bytes)));
}

std::int16_t RtPacketProcessor::ServerState() const {
  std::lock_guard lock(rtMutex_);
  return serverState_;
}
Multi::PlayerPosition RtPacketProcessor::MyPosition() const {
  std::lock_guard lock(rtMutex_);
  return myPosition_;
}
bool RtPacketProcessor::RtState() const {
  std::lock_guard lock(rtMutex_);
  return rtState_;
}
void RtPacketProcessor::RtState(bool value) {
  std::lock_guard lock(rtMutex_);
  rtState_ = value;
}
RtPacketProcessor::PosUpdate RtPacketProcessor::OnPosUpdate() const {
  std::lock_guard lock(rtMutex_);
  return onPosUpdate_;
}
void RtPacketProcessor::OnPosUpdate(PosUpdate callback) {
  std::lock_guard lock(rtMutex_);
  onPosUpdate_ = std::move(callback);
}
RtPacketProcessor::ServerStateChange RtPacketProcessor::OnServerStateChange() const {
  std::lock_guard lock(rtMutex_);
  return onServerStateChange_;
}
void RtPacketProcessor::OnServerStateChange(ServerStateChange callback) {
  std::lock_guard lock(rtMutex_);
  onServerStateChange_ = std::move(callback);
}

float RtPacketProcessor::UnpackFloatFromShort(std::int16_t half) {
  return Multi::UnpackFloatFromShort(half);
}

Matcher RtPacketProcessor::MessageDispatch(const ActorRefPtr& sender, const Msg& message) {
  const auto* frame = message ? dynamic_cast<const RtInnerResponse*>(message.get()) : nullptr;
  if (!frame) return MultiAPI::MessageDispatch(sender, message);
  try {
    OnFrame(sender, *frame);
  } catch (const std::exception& e) {
    // A frame cut short before its own position costs that frame only; left to escape, it would
    // end the dispatcher and with it every later notice of the connection.
    if (ZuqLog::WriteLog) ZuqLog::WriteLog(19, e.what());
  }
  return Matched::Success;
}

Option<std::shared_ptr<Comm::Response>> RtPacketProcessor::Decode(ByteStringReader& reader) {
  ByteStringReader command = reader;
  if (command.ReadShortLE() == 0) {
    const std::int64_t id = command.ReadLongLE();
    reader = command;
    // An acknowledgement in a frame carries no status.
    return Option<std::shared_ptr<Comm::Response>>::Some(Multi::IdolResponse::Make(id, 0));
  }
  return decoder_.DecodeResponse(reader);
}

void RtPacketProcessor::CleanUpRequestQueue(const Comm::Response& reply) {
  while (!requests_.empty() && requests_.front()->Timestamp() <= reply.Timestamp()) {
    requests_.pop_front();
  }
}

Multi::UserPosition RtPacketProcessor::RelativeUserPositionToUserPosition(
    const Multi::RelativeUserPosition& up, const Multi::PlayerPosition& origin) {
  Multi::UserPosition out;
  out.Uid = up.Uid;
  out.Position.X = origin.Position.X + UnpackFloatFromShort(up.Position.X);
  out.Position.Y = origin.Position.Y + UnpackFloatFromShort(up.Position.Y);
  out.Position.Z = origin.Position.Z + UnpackFloatFromShort(up.Position.Z);
  out.Direction = up.Direction;
  out.UserState = up.UserState;
  out.ExParam = up.ExParam;
  return out;
}

void RtPacketProcessor::OnFrame(const ActorRefPtr& sender, const RtInnerResponse& frame) {
  ByteStringReader reader(frame.Bytes);
  const auto state = static_cast<std::int16_t>(reader.ReadByte());
  ServerStateChange onStateChange;
  {
    std::lock_guard lock(rtMutex_);
    if (state != serverState_) {
      serverState_ = state;
      onStateChange = onServerStateChange_;
    }
  }
  if (onStateChange) onStateChange(state);

  Option<std::shared_ptr<Comm::Response>> reply = Decode(reader);
  const Msg replyMsg = reply.NonEmpty() ? Msg(*reply) : Msg();
  bool wasActive = false;
  bool handOn = false;
  {
    std::lock_guard lock(rtMutex_);
    wasActive = rtState_;
    if (!wasActive) {
      // Only a hello counts before the link is up; the rest of the frame is not read.
      const auto* hello = dynamic_cast<const Multi::HelloResponse*>(replyMsg.get());
      if (!hello) return;
      if (hello->ResultStatus() == 0) rtState_ = true;
      handOn = true;
    } else if (replyMsg) {
      CleanUpRequestQueue(**reply);
      if ((*reply)->Timestamp() > lastResolvedTimestamp_) {
        lastResolvedTimestamp_ = (*reply)->Timestamp();
        handOn = true;
      }
    }
  }
  if (handOn) MultiAPI::MessageDispatch(sender, replyMsg);
  if (!wasActive) return;

  const std::int16_t frameNumber = reader.ReadShortLE();
  const Multi::PlayerPosition origin = Multi::PlayerPosition::Read(reader);
  try {
    if (reader.Length() == 0) return;
    const std::uint8_t count = reader.ReadByte();
    std::vector<Multi::UserPosition> users;
    users.reserve(count);
    for (std::uint8_t i = 0; i < count; ++i) {
      users.push_back(
          RelativeUserPositionToUserPosition(Multi::RelativeUserPosition::Read(reader), origin));
    }
    if (PosUpdate onPosUpdate = OnPosUpdate()) onPosUpdate(frameNumber, users);
  } catch (const std::exception& e) {
    if (ZuqLog::WriteLog) ZuqLog::WriteLog(19, e.what());
  }
}

}  // namespace Zuqg
