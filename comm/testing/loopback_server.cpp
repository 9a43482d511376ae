/*
 * Drives plain TCP sockets on the loopback interface from the calling thread, with poll bounding
 * the waits for connections and incoming bytes. ListenOnLoopback makes the listening socket for
 * both classes and for ClosedPort. A LoopbackServer keeps one listener for its whole life and at
 * most one accepted connection, with -1 standing for none, so Accept must succeed before the reads
 * and Write have a peer. StalledListener fills its own queue while it is constructed and holds the
 * filling sockets open until it goes.
 */
#include "comm/testing/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace Zuq::Comm::Testing {

namespace {

using Clock = std::chrono::steady_clock;

// A passed deadline has to become 0, which makes poll check once and return; a negative timeout
// would make it wait forever. Parts of a millisecond are cut off, so 2.7 ms left gives 2.
int Remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Also true when the peer closed or the socket failed, since poll reports those as events too; the
// recv that follows tells them from data. Poll ignores a descriptor of -1, so a read without a
// connection waits out its time and gives nothing.
bool WaitReadable(int fd, Clock::time_point deadline) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, Remaining(deadline)) == 1;
}

}  // namespace

int ListenOnLoopback(bool v6, int backlog, std::uint16_t& port) {
  int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_storage storage{};
  socklen_t length;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    length = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&storage);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof *a;
  }
  auto* address = reinterpret_cast<sockaddr*>(&storage);
  // The port in the zeroed storage is 0, so bind picks a free one, and only getsockname after it
  // can tell which.
  if (fd < 0 || bind(fd, address, length) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, address, &length) != 0) {
    throw std::runtime_error("loopback listener failed");
  }
  port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                  : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  return fd;
}

LoopbackServer::LoopbackServer(bool v6) : v6_(v6) {
  listener_ = ListenOnLoopback(v6, 8, port_);
}

LoopbackServer::~LoopbackServer() {
  Close();
  close(listener_);
}

bool LoopbackServer::Accept(std::chrono::milliseconds timeout) {
  // Drops the previous connection first, so an Accept that times out leaves none behind.
  Close();
  if (!WaitReadable(listener_, Clock::now() + timeout)) return false;
  connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  return connection_ >= 0;
}

std::vector<std::uint8_t> LoopbackServer::Read(std::size_t count,
                                               std::chrono::milliseconds timeout) {
  std::vector<std::uint8_t> bytes;
  // One deadline covers the whole loop, so bytes that trickle in do not extend the wait.
  auto deadline = Clock::now() + timeout;
  while (bytes.size() < count && WaitReadable(connection_, deadline)) {
    std::uint8_t buffer[65536];
    // Never asks for more than is still missing, so later bytes stay in the socket for the next
    // read. For a count of 70000 the first recv takes at most 65536, and if it gets them the next
    // at most 4464.
    std::size_t want = std::min(sizeof buffer, count - bytes.size());
    ssize_t read = recv(connection_, buffer, want, 0);
    if (read <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  return bytes;
}

std::vector<std::uint8_t> LoopbackServer::ReadSome(std::chrono::milliseconds timeout) {
  std::vector<std::uint8_t> bytes(65536);
  ssize_t read = WaitReadable(connection_, Clock::now() + timeout)
                     ? recv(connection_, bytes.data(), bytes.size(), 0)
                     : 0;
  bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  return bytes;
}

std::vector<std::uint8_t> LoopbackServer::ReadToEnd(std::chrono::milliseconds timeout) {
  std::vector<std::uint8_t> bytes;
  auto deadline = Clock::now() + timeout;
  while (WaitReadable(connection_, deadline)) {
    std::uint8_t buffer[65536];
    ssize_t read = recv(connection_, buffer, sizeof buffer, 0);
    if (read <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  return bytes;
}

void LoopbackServer::Write(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into an error result instead of a SIGPIPE.
    ssize_t sent = send(connection_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) throw std::runtime_error("loopback server write failed");
    done += static_cast<std::size_t>(sent);
  }
}

void LoopbackServer::Close() {
  if (connection_ >= 0) close(connection_);
  // Lets Accept, Reset and the destructor call Close whether or not a connection is open.
  connection_ = -1;
}

void LoopbackServer::Reset() {
  if (connection_ < 0) return;
  // Lingering switched on with a time of zero makes close drop unsent data and send RST instead of
  // FIN, so it must be set before Close.
  linger abort{1, 0};
  setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  Close();
}

StalledListener::StalledListener() {
  listener_ = ListenOnLoopback(false, 0, port_);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Connect until one attempt no longer completes: the queue is then full and later SYNs are
  // dropped, so a further connect waits.
  for (int i = 0; i < 16; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    fillers_.push_back(fd);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) continue;
    if (errno != EINPROGRESS) break;
    pollfd p{fd, POLLOUT, 0};
    // No result within 200 ms means this connect is still pending, so the queue is full. A connect
    // that finishes meanwhile makes poll return 1, and the loop adds another filler.
    if (poll(&p, 1, 200) == 0) return;
  }
  throw std::runtime_error("could not fill the accept queue");
}

StalledListener::~StalledListener() {
  for (int fd : fillers_) close(fd);
  close(listener_);
}

std::uint16_t ClosedPort() {
  std::uint16_t port = 0;
  int fd = ListenOnLoopback(false, 1, port);
  close(fd);  // nothing listens there now; a connect is refused
  return port;
}

}  // namespace Zuq::Comm::Testing
