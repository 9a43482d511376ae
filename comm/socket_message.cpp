/*
 * Names the socket notices and keeps one prebuilt message for each, so telling a notice needs no
 * new message.
 */
#include "comm/socket_message.h"

#include <array>

namespace Zuq::Comm {

std::string ToString(SocketMessage value) {
  switch (value) {
    case SocketMessage::Connected:
      return "Connected";
    case SocketMessage::Disconnected:
      return "Disconnected";
    case SocketMessage::Closed:
      return "Closed";
    case SocketMessage::Error:
      return "Error";
    case SocketMessage::IsConnected:
      return "IsConnected";
  }
  // A number outside the enum stays readable: 7 gives "SocketMessage(7)".
  return "SocketMessage(" + std::to_string(static_cast<std::int32_t>(value)) + ")";
}

const Msg& SocketMessages::Box(SocketMessage value) {
  // Listed in the enum's numeric order, because the value is the index: `Error` = 3 finds the
  // fourth entry.
  static const std::array<Msg, 5> boxes = {
      ToMsg(SocketMessage::Connected),   ToMsg(SocketMessage::Disconnected),
      ToMsg(SocketMessage::Closed),      ToMsg(SocketMessage::Error),
      ToMsg(SocketMessage::IsConnected),
  };
  // A value outside 0 to 4 throws `std::out_of_range`.
  return boxes.at(static_cast<std::size_t>(value));
}

}  // namespace Zuq::Comm
