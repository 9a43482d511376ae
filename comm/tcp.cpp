#include "comm/tcp.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <exception>
#include <string>

#include "comm/logger.h"
#include "comm/matcher.h"

namespace Zuq::Comm {

bool SocketExtensions::IsConnected(int socket) {
  pollfd waiting{socket, POLLIN, 0};
  timespec microsecond{0, 1000};
  int ready = ppoll(&waiting, 1, &microsecond, nullptr);
  if (ready < 0 || (waiting.revents & (POLLERR | POLLNVAL))) return false;
  if (ready == 0) return true;
  int available = 0;
  if (ioctl(socket, FIONREAD, &available) != 0) return false;
  return available > 0;
}

std::shared_ptr<Tcp> Tcp::Create(ActorRefPtr handler) {
  return std::shared_ptr<Tcp>(new Tcp(std::move(handler)));
}

Tcp::~Tcp() = default;

void Tcp::InitializeSocket() {
  const Target stored = StoredTarget();
  SocketIo::Target target;
  target.endPoint = stored.endPoint;
  target.port = static_cast<std::uint16_t>(stored.port);
  if (stored.endPoint || (!stored.host.empty() && stored.port > 0 && stored.port <= 65535)) {
    target.host = stored.host;
  }
  if (!target.endPoint && target.host.empty()) {
    Logger::Error("TCP Socket:Invalid connection request");
    Deliver(SocketMessages::Box(SocketMessage::Error));
    Stop();
    return;
  }
  SocketIo::Options options;
  options.useV6 = UseV6;
  options.noDelay = NoDelay;
  options.connectTimeout = std::chrono::milliseconds(ConnectionTimeout);
  io_.Start(std::move(target), options, *this, shared_from_this());
}

void Tcp::PostStop() {
  io_.Abort();  // first: it also ends a write that blocks while an event is being told
  DeliverDisconnected();
}

void Tcp::Tell(ActorRefPtr sender, Msg message) {
  Match(message)
      .Case<IO::ByteString>([&](const IO::ByteString& bytes) {
        std::shared_ptr<ISocketDelegate> delegate = Delegate();
        if (delegate && sender != delegate) {
          delegate->Tell(shared_from_this(), MakeMsg<ForwardedBytes>(Some(bytes)));
        } else {
          Write(Filtered(bytes));
        }
      })
      // A datagram-style send: on a connection its bytes go to the connected peer.
      .Case<EndPointBytes>([&](const EndPointBytes& datagram) { Write(Filtered(datagram.Second)); })
      .Case<SocketMessage>([&](SocketMessage event) {
        // Answered whatever the socket's state, as callers of this query expect.
        if (event == SocketMessage::IsConnected && sender) {
          sender->Tell(shared_from_this(), SocketMessages::Box(SocketMessage::Connected));
        }
      });
}

void Tcp::Write(const IO::ByteString& bytes) {
  if (bytes.IsEmpty()) return;
  std::vector<std::uint8_t> flat = bytes.ToArray();
  std::string error;
  if (io_.Send(flat, &error)) return;
  // The failed write has shut the connection down; the I/O thread reports the end and stops
  // the socket, so `Disconnected` reaches the session as for any other drop.
  if (!isTerminated_) Logger::Error("TCP Socket:send failed {0}", error);
}

void Tcp::Fail(const std::string& logLine) {
  Logger::Error("{0}", logLine);
  Deliver(SocketMessages::Box(SocketMessage::Error));
  Stop();
}

void Tcp::OnConnected() {
  // A socket started by host name has no end point of its own; its log line names the host.
  const Target target = StoredTarget();
  Logger::Info("TCP connection to {0} success",
               target.endPoint ? target.endPoint->ToString()
                               : target.host + ":" + std::to_string(target.port));
  try {
    Deliver(SocketMessages::Box(SocketMessage::Connected));
  } catch (const std::exception& e) {
    Fail(FailureText(e));
  }
}

void Tcp::OnReceived(std::span<const std::uint8_t> bytes) {
  NoteRead();
  try {
    Deliver(ToMsg(IO::ByteString::CopyOf(bytes)));
  } catch (const std::exception& e) {
    // A failure of the stream above the socket (a rejected TLS server, a bad record).
    Fail(FailureText(e));
  }
}

void Tcp::OnConnectFailed(int code, const std::string& message) {
  Logger::Warn("SocketException on start [{0}]: {1}", code, message);
  Deliver(SocketMessages::Box(SocketMessage::Error));
  Stop();
}

void Tcp::OnReceiveFailed(int code, const std::string& message) {
  Logger::Warn("SocketException on start [{0}]: {1}", code, message);
  Deliver(SocketMessages::Box(SocketMessage::Error));
  Stop();
}

void Tcp::OnRemoteClosed() {
  Logger::Info("Socket was closed...");
  Stop();
}

}  // namespace Zuq::Comm
