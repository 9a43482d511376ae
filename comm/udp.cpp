#include "comm/udp.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "comm/logger.h"
#include "comm/matcher.h"
#include "comm/thread_reaper.h"

namespace Zuq::Comm {

namespace {

// An ICMP "port unreachable" for an earlier datagram, reported on a later receive: ECONNREFUSED
// here, a connection reset on other systems. It says nothing about this socket.
bool IsPeerReset(int code) {
  return code == ECONNRESET || code == ECONNREFUSED;
}

}  // namespace

std::shared_ptr<Udp> Udp::Create(ActorRefPtr handler) {
  return std::shared_ptr<Udp>(new Udp(std::move(handler)));
}

Udp::~Udp() {
  {
    std::lock_guard lock(fdMutex_);
    if (wake_ >= 0) {
      std::uint64_t one = 1;
      [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
    }
  }
  {
    std::lock_guard lock(threadMutex_);
    JoinOrReap(thread_);
  }
  CloseSocket();
}

std::optional<IPEndPoint> Udp::LocalEndPoint() const {
  std::lock_guard lock(fdMutex_);
  return local_;
}

int Udp::SocketHandle() const {
  std::lock_guard lock(fdMutex_);
  return fd_;
}

void Udp::InitializeSocket() {
  {
    std::lock_guard threadLock(threadMutex_);
    JoinOrReap(thread_);  // an earlier run was stopped
  }
  CloseSocket();
  std::string message;
  if (int code = OpenSocket(message); code != 0) {
    Logger::Warn("SocketException on start [{0}]: {1}", code, message);
    Stop();
    return;
  }
  int fd = -1;
  int wake = -1;
  {
    std::lock_guard lock(fdMutex_);
    fd = fd_;
    wake = wake_;
  }
  std::weak_ptr<Udp> weak = std::static_pointer_cast<Udp>(shared_from_this());
  std::lock_guard threadLock(threadMutex_);
  thread_ = std::thread([weak = std::move(weak), fd, wake] {
    if (auto self = weak.lock()) {
      self->ioThreadId_ = std::this_thread::get_id();
    } else {
      return;
    }
    Receive(weak, fd, wake);
  });
}

int Udp::OpenSocket(std::string& message) {
  const int family = UseV6 ? AF_INET6 : AF_INET;
  auto failed = [&](int fd) {
    int code = errno;
    if (fd >= 0) close(fd);
    message = std::strerror(code);
    return code;
  };
  int fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failed(fd);
  const int ttl = Ttl;
  if (family == AF_INET6) {
    const int off = 0;
    if (setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0 ||
        setsockopt(fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &ttl, sizeof ttl) != 0) {
      return failed(fd);
    }
    // Datagrams to IPv4 peers of the dual-stack socket take the IPv4 setting.
    setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
  } else if (setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0) {
    return failed(fd);
  }

  if (std::optional<IPEndPoint> stored = EndPoint()) {
    const IPEndPoint first = family == AF_INET6 ? stored->AsV6() : *stored;
    const int attempts = std::max(BindTryingRange, 1);
    int bound = -1;
    for (int i = 0; i < attempts && first.Port() + i <= 65535 && bound != 0; ++i) {
      IPEndPoint at = first.WithPort(static_cast<std::uint16_t>(first.Port() + i));
      bound = bind(fd, at.SockAddr(), at.Length());
    }
    if (bound != 0) return failed(fd);
  } else {
    const IPEndPoint any = *IPEndPoint::Parse(family == AF_INET6 ? "::" : "0.0.0.0", 0);
    if (bind(fd, any.SockAddr(), any.Length()) != 0) return failed(fd);
  }

  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return failed(fd);
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return failed(fd);
  std::lock_guard lock(fdMutex_);
  fd_ = fd;
  wake_ = wake;
  family_ = family;
  local_ = IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&local), length);
  return 0;
}

// Runs on the receive thread. It reaches the socket only through `weak`: when the last
// reference goes (perhaps on this very thread), the loop ends before touching anything more.
void Udp::Receive(const std::weak_ptr<Udp>& weak, int fd, int wake) {
  std::vector<std::uint8_t> buffer(BUFFER_SIZE);
  std::array<pollfd, 2> waits{{{fd, POLLIN, 0}, {wake, POLLIN, 0}}};
  while (!weak.expired()) {
    int ready = poll(waits.data(), waits.size(), -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && waits[1].revents != 0) return;  // stopped
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    ssize_t count = -1;
    if (ready > 0) {
      count = recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&from), &length);
    }
    int code = count < 0 ? errno : 0;
    if (count < 0 && (code == EINTR || code == EAGAIN || code == EWOULDBLOCK)) continue;
    std::shared_ptr<Udp> self = weak.lock();
    if (!self) return;
    if (count < 0) {
      self->OnReceiveFailed(code);
      return;
    }
    if (!self->OnDatagram(reinterpret_cast<const sockaddr*>(&from), length,
                          std::span(buffer.data(), static_cast<std::size_t>(count)))) {
      return;
    }
  }
}

void Udp::OnReceiveFailed(int code) {
  if (IsPeerReset(code) || isTerminated_) return;  // the receive loop ends silently
  Logger::Warn("SocketException on start [{0}]: {1}", code, std::strerror(code));
  Deliver(SocketMessages::Box(SocketMessage::Error));
  Stop();
}

bool Udp::OnDatagram(const sockaddr* from, socklen_t length, std::span<const std::uint8_t> bytes) {
  if (isTerminated_) return true;  // dropped; the loop runs until the socket is stopped
  NoteRead();
  std::optional<IPEndPoint> sender = IPEndPoint::FromSockAddr(from, length);
  Option<IPEndPoint> senderOption;
  if (sender) senderOption = Option<IPEndPoint>::Some(*sender);
  try {
    Deliver(MakeMsg<EndPointBytes>(std::move(senderOption), IO::ByteString::CopyOf(bytes)));
    return true;
  } catch (const std::exception& e) {
    Logger::Error("{0}", FailureText(e));
    Deliver(SocketMessages::Box(SocketMessage::Error));
    Stop();
    return false;
  }
}

void Udp::PostStop() {
  std::lock_guard lock(fdMutex_);
  if (wake_ >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
  }
}

void Udp::JoinIo() {
  if (ioThreadId_.load() != std::this_thread::get_id()) {
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable()) thread_.join();
  }
  // The receive thread has ended, or is this one and returns right after.
  CloseSocket();
}

void Udp::CloseSocket() {
  std::lock_guard lock(fdMutex_);
  if (fd_ >= 0) close(fd_);
  if (wake_ >= 0) close(wake_);
  fd_ = -1;
  wake_ = -1;
  local_.reset();
}

void Udp::Tell(ActorRefPtr, Msg message) {
  if (message == ActorControlMessage::PoisonPill()) {
    isTerminated_ = true;
    return;
  }
  Match(message)
      .Case<IO::ByteString>([&](const IO::ByteString& bytes) {
        std::optional<IPEndPoint> stored = EndPoint();
        SendTo(stored ? &*stored : nullptr, bytes);
      })
      .Case<IPEndPoint>([&](const IPEndPoint& endPoint) { SetEndPoint(endPoint); })
      .Case<EndPointBytes>([&](const EndPointBytes& datagram) {
        SendTo(datagram.First ? &*datagram.First : nullptr, datagram.Second);
      });
}

void Udp::SendTo(const IPEndPoint* to, const IO::ByteString& bytes) {
  if (to == nullptr) {
    Logger::Error("NULL EndPoint to Send");
    return;
  }
  IO::ByteString filtered = Filtered(bytes);
  if (filtered.IsEmpty()) return;
  std::vector<std::uint8_t> flat = filtered.ToArray();
  std::lock_guard lock(fdMutex_);
  if (fd_ < 0) {
    if (isTerminated_) return;  // stopped: nothing more goes out
    throw std::system_error(ENOTCONN, std::generic_category(), "UDP Socket:not started");
  }
  const IPEndPoint target = family_ == AF_INET6 ? to->AsV6() : *to;
  ssize_t sent = -1;
  do {
    sent = sendto(fd_, flat.data(), flat.size(), MSG_NOSIGNAL, target.SockAddr(), target.Length());
  } while (sent < 0 && errno == EINTR);
  // An unreachable host is the network's state, not the teller's fault.
  if (sent >= 0 || errno == EHOSTUNREACH) return;
  throw std::system_error(errno, std::generic_category(), "UDP Socket:send to " + to->ToString());
}

void Udp::PrintDatagram(const IPEndPoint& from, const IO::ByteString& bytes) const {
  std::string line =
      Detail::FormatText("ip={0}:{1} {2}", std::array{Detail::MakeLogArg(from.Address()),
                                                      Detail::MakeLogArg(from.Port()),
                                                      Detail::MakeLogArg(bytes.ToString())});
  std::fputs((line + "\n").c_str(), stdout);
}

}  // namespace Zuq::Comm
