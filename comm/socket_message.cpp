#include "comm/socket_message.h"

#include <array>

namespace Zuq::Comm {

namespace {

class BoxedSocketMessage : public Object {
 public:
  explicit BoxedSocketMessage(SocketMessage value) : Value(value) {}
  std::string ToString() const override { return Comm::ToString(Value); }
  const SocketMessage Value;
};

}  // namespace

std::string ToString(SocketMessage value) {
  switch (value) {
    case SocketMessage::Connected: return "Connected";
    case SocketMessage::Disconnected: return "Disconnected";
    case SocketMessage::Closed: return "Closed";
    case SocketMessage::Error: return "Error";
    case SocketMessage::IsConnected: return "IsConnected";
  }
  return "SocketMessage(" + std::to_string(static_cast<std::int32_t>(value)) + ")";
}

const Msg& SocketMessages::Box(SocketMessage value) {
  static const std::array<Msg, 5> boxes = {
      std::make_shared<BoxedSocketMessage>(SocketMessage::Connected),
      std::make_shared<BoxedSocketMessage>(SocketMessage::Disconnected),
      std::make_shared<BoxedSocketMessage>(SocketMessage::Closed),
      std::make_shared<BoxedSocketMessage>(SocketMessage::Error),
      std::make_shared<BoxedSocketMessage>(SocketMessage::IsConnected),
  };
  return boxes.at(static_cast<std::size_t>(value));
}

std::optional<SocketMessage> SocketMessages::Unbox(const Msg& message) {
  if (auto* boxed = dynamic_cast<const BoxedSocketMessage*>(message.get())) return boxed->Value;
  return std::nullopt;
}

std::string ByteStringMessage::ToString() const {
  return "ByteString[" + std::to_string(Bytes.Length()) + " bytes]";
}

Msg MakeByteStringMessage(IO::ByteString bytes) {
  return std::make_shared<const ByteStringMessage>(std::move(bytes));
}

const IO::ByteString* AsByteString(const Msg& message) {
  auto* carried = dynamic_cast<const ByteStringMessage*>(message.get());
  return carried ? &carried->Bytes : nullptr;
}

Msg MakeForwardedBytes(IO::ByteString bytes) {
  return std::make_shared<const ForwardedBytes>(std::move(bytes));
}

}  // namespace Zuq::Comm
