#include "comm/socket_io.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "comm/thread_reaper.h"

namespace Zuq::Comm {

namespace {

std::string ErrorText(int code) {
  return std::strerror(code);
}

}  // namespace

SocketIo::~SocketIo() {
  Abort();
  std::lock_guard lock(threadMutex_);
  JoinOrReap(thread_);
}

int SocketIo::Handle() const {
  std::lock_guard lock(fdMutex_);
  return fd_;
}

void SocketIo::Join() {
  if (ioThreadId_.load() == std::this_thread::get_id()) return;
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

void SocketIo::Start(Target target, Options options, Listener& listener,
                     std::shared_ptr<void> keepAlive) {
  std::lock_guard threadLock(threadMutex_);
  JoinOrReap(thread_);  // an earlier attempt has ended or was aborted
  {
    std::lock_guard lock(fdMutex_);
    aborted_ = false;
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  thread_ = std::thread([this, target = std::move(target), options, &listener,
                         keepAlive = std::move(keepAlive)]() mutable {
    ioThreadId_ = std::this_thread::get_id();
    Run(std::move(target), options, listener);
    {
      std::lock_guard lock(fdMutex_);
      close(wake_);
      wake_ = -1;
    }
    // Releasing the owner may destroy it (and this object) on this thread; that is the last
    // thing the thread does, and the destructor hands the thread to the reaper.
    keepAlive.reset();
  });
}

bool SocketIo::Aborted() {
  std::lock_guard lock(fdMutex_);
  return aborted_;
}

void SocketIo::Abort() {
  std::lock_guard lock(fdMutex_);
  if (aborted_) return;
  aborted_ = true;
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
  if (wake_ >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
  }
}

bool SocketIo::Send(std::span<const std::uint8_t> bytes, std::string* error) {
  std::lock_guard sending(sendMutex_);
  if (!connected_ || fd_ < 0) {
    if (error) *error = "not connected";
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t sent = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent >= 0) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (errno == EINTR) continue;
    int code = errno;
    if (error) *error = "[" + std::to_string(code) + "] " + ErrorText(code);
    connected_ = false;
    std::lock_guard lock(fdMutex_);
    shutdown(fd_, SHUT_RDWR);  // the I/O thread wakes and reports the end
    return false;
  }
  return true;
}

void SocketIo::Run(Target target, Options options, Listener& listener) {
  std::string message;
  int result = Connect(target, options, message);
  if (result != 0) {
    CloseSocket();
    if (result > 0 && !Aborted()) listener.OnConnectFailed(result, message);
    return;
  }
  {
    std::lock_guard sending(sendMutex_);
    connected_ = true;
  }
  if (!Aborted()) listener.OnConnected();

  std::vector<std::uint8_t> buffer(kBufferSize);
  for (;;) {
    ssize_t read = recv(fd_, buffer.data(), buffer.size(), 0);
    if (read < 0 && errno == EINTR) continue;
    int code = errno;
    if (Aborted()) break;
    if (read > 0) {
      listener.OnReceived(std::span(buffer.data(), static_cast<std::size_t>(read)));
    } else if (read == 0) {
      CloseSocket();
      if (!Aborted()) listener.OnRemoteClosed();
      return;
    } else {
      CloseSocket();
      if (!Aborted()) listener.OnReceiveFailed(code, ErrorText(code));
      return;
    }
  }
  CloseSocket();
}

int SocketIo::Connect(const Target& target, const Options& options, std::string& message) {
  const auto deadline = std::chrono::steady_clock::now() + options.connectTimeout;
  std::vector<IPEndPoint> candidates;
  if (target.endPoint) {
    candidates.push_back(*target.endPoint);
  } else {
    addrinfo hints{};
    hints.ai_family = options.useV6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (options.useV6 ? AI_V4MAPPED : 0);
    addrinfo* found = nullptr;
    int status =
        getaddrinfo(target.host.c_str(), std::to_string(target.port).c_str(), &hints, &found);
    if (status != 0) {
      message = gai_strerror(status);
      return status == EAI_SYSTEM ? errno : EHOSTUNREACH;
    }
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
      if (auto endPoint = IPEndPoint::FromSockAddr(a->ai_addr, a->ai_addrlen)) {
        candidates.push_back(*endPoint);
      }
    }
    freeaddrinfo(found);
  }
  int last = EHOSTUNREACH;
  for (const IPEndPoint& candidate : candidates) {
    IPEndPoint endPoint = options.useV6 ? candidate.AsV6() : candidate;
    last = ConnectOne(endPoint, options, deadline);
    if (last <= 0) return last;
    CloseSocket();
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  message = ErrorText(last);
  return last;
}

int SocketIo::ConnectOne(const IPEndPoint& endPoint, const Options& options,
                         std::chrono::steady_clock::time_point deadline) {
  int fd = socket(endPoint.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  {
    std::lock_guard lock(fdMutex_);
    fd_ = fd;
    if (aborted_) return -1;
  }
  int on = 1;
  int off = 0;
  if (endPoint.Family() == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  if (options.noDelay) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  if (connect(fd, endPoint.SockAddr(), endPoint.Length()) != 0) {
    if (errno != EINPROGRESS) return errno;
    pollfd waits[2] = {{fd, POLLOUT, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return ETIMEDOUT;
      int ready = poll(waits, 2, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return errno;
      if (Aborted()) return -1;
      if (ready == 0) return ETIMEDOUT;
      if (waits[0].revents != 0) break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    if (error != 0) return error;
  }
  // Connected: receive and send block from now on (Abort's shutdown wakes both).
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

void SocketIo::CloseSocket() {
  std::lock_guard sending(sendMutex_);
  std::lock_guard lock(fdMutex_);
  connected_ = false;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace Zuq::Comm
