#include "devserver/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "devserver/world.h"

namespace Zuq::DevServer {

using namespace detail;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kSendBufferLimit = 8u << 20;
constexpr std::int16_t kUnknownCommand = 0x2000;
constexpr std::int16_t kApiHello = 0x0001;
constexpr std::int16_t kCheckAlive = 0x0090;
constexpr std::int16_t kIdNotification = static_cast<std::int16_t>(0xF000);
constexpr std::int16_t kStringNotification = static_cast<std::int16_t>(0xF001);
constexpr std::int16_t kRtPosition = 0;
constexpr std::int16_t kRtHello = 1;
constexpr std::size_t kPlayerPositionSize = 30;
constexpr std::size_t kMaxNearbyUsers = 176;  // the most that fit in a 5000-byte frame
constexpr std::uint64_t kWakeTag = 0;
constexpr std::uint64_t kListenerTag = 1ull << 63;

int RoleIndex(Role role) {
  return static_cast<int>(role);
}

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int Listen(bool v6, std::uint16_t port, std::uint16_t& bound) {
  int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) ThrowErrno("socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_storage addr{};
  socklen_t len;
  if (v6) {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    a->sin6_port = htons(port);
    len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a->sin_port = htons(port);
    len = sizeof *a;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 1024) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    ThrowErrno(std::string("listen on ") + (v6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port));
  }
  len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  bound = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                   : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  return fd;
}

std::string PeerText(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    return "[" + std::string(text) + "]:" + std::to_string(ntohs(a->sin6_port));
  }
  const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
  ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(a->sin_port));
}

Bytes Concat(Bytes a, ByteView b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The wire form of an answer, misframed as the fault asks.
Bytes EncodeAnswer(ByteView message, Fault fault) {
  if (fault == Fault::BadChecksum) {
    Bytes wire = FrameMessage(message);
    wire.back() ^= 0xFF;
    return wire;
  }
  if (fault == Fault::TooLong) {
    Bytes inner = FrameBody(message, false);
    inner.resize(kMaxFrameLength + 1, 0);
    return FrameBody(inner, true);
  }
  return FrameMessage(message);
}

struct Connection {
  std::uint64_t id = 0;
  Role role = Role::Login;
  int fd = -1;
  std::string peer;
  std::unique_ptr<TlsStream> tls;
  FrameReader reader;
  Bytes out;
  std::size_t out_pos = 0;
  std::uint32_t interest = 0;
  bool reading = true;
  bool dead = false;
  bool close_when_flushed = false;
  std::string close_reason;
  int replies = 0;
  int requests = 0;
  ConnectionFaults faults;
  std::int64_t uid = 0;
  bool active = false;  // real time: greeted
  std::int16_t frame = 0;
  std::string http_in;  // web: the request head as it arrives
  bool web_answered = false;
};

struct Participant {
  const User* user;
  Connection* connection;
};

}  // namespace

struct VenueServer::Impl {
  ServerOptions options;
  std::unique_ptr<TestPki> pki;
  Recorder recorder{options.record};
  mutable std::mutex mutex;
  World world{options};
  int epoll_fd = -1;
  int wake_fd = -1;
  struct Listener {
    int fd;
    Role role;
  };
  std::vector<Listener> listeners;
  std::array<std::uint16_t, 4> ports{};
  std::map<std::uint64_t, std::unique_ptr<Connection>> connections;
  std::uint64_t next_connection = 1;
  std::map<std::pair<Role, std::int16_t>, std::deque<Reply>> scripts;
  std::array<ConnectionFaults, 4> faults{};
  struct Held {
    std::uint64_t connection;
    Bytes wire;
    Fault fault;
  };
  std::vector<Held> held;
  std::multimap<Clock::time_point, std::function<void()>> timers;
  Clock::time_point next_tick{};
  Clock::time_point next_heartbeat{};
  ServerStats stats;
  std::thread thread;
  std::atomic<bool> stopping{false};
  bool stopped = false;
  bool accept_paused = false;         // the listeners are unwatched for want of descriptors
  bool short_of_descriptors = false;  // logged once, until the backlog is drained again

  explicit Impl(ServerOptions o) : options(std::move(o)) { world.accounts = options.accounts; }

  bool UsesTls(Role role) const {
    switch (role) {
      case Role::Login:
        return options.login_tls;
      case Role::Api:
        return options.api_tls;
      case Role::Realtime:
        return options.rt_tls;
      case Role::Web:
        return true;
    }
    return false;
  }

  void Start() {
    if (options.login_tls || options.api_tls || options.rt_tls || options.web) {
      pki = std::make_unique<TestPki>(options.pki);
      if (!options.root_pem_path.empty()) pki->WriteRootPem(options.root_pem_path);
    }
    epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd < 0) ThrowErrno("epoll_create1");
    wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd < 0) ThrowErrno("eventfd");
    Watch(wake_fd, EPOLLIN, kWakeTag);
    const std::uint16_t wanted[] = {options.login_port, options.api_port, options.rt_port};
    for (Role role : {Role::Login, Role::Api, Role::Realtime})
      BindRole(role, wanted[RoleIndex(role)]);
    if (options.web) BindRole(Role::Web, options.web_port);
    world.api_port = ports[RoleIndex(Role::Api)];
    world.rt_port = ports[RoleIndex(Role::Realtime)];
    auto now = Clock::now();
    next_tick = now + options.tick;
    next_heartbeat = now + options.api_heartbeat;
    thread = std::thread([this] { Loop(); });
  }

  void BindRole(Role role, std::uint16_t port) {
    for (int attempt = 0;; ++attempt) {
      std::uint16_t bound = port;
      std::vector<int> fds;
      try {
        if (options.bind != Bind::V6) fds.push_back(Listen(false, bound, bound));
        if (options.bind != Bind::V4) fds.push_back(Listen(true, bound, bound));
      } catch (const std::system_error&) {
        for (int fd : fds) ::close(fd);
        // An ephemeral v4 port may be taken on ::1; try another pair.
        if (port == 0 && attempt < 20) continue;
        throw;
      }
      for (int fd : fds) {
        listeners.push_back({fd, role});
        Watch(fd, EPOLLIN, kListenerTag | (listeners.size() - 1));
      }
      ports[RoleIndex(role)] = bound;
      return;
    }
  }

  // Out of descriptors, a listener stays readable and the loop would spin on it while new clients
  // time out in the backlog. The listeners are unwatched instead, and watched again as soon as a
  // connection closes; the connections already open are served meanwhile.
  void PauseAccepting(int error) {
    if (accept_paused) return;
    accept_paused = true;
    for (auto& l : listeners) ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, l.fd, nullptr);
    if (!short_of_descriptors) {
      short_of_descriptors = true;
      world.Log(std::string("out of descriptors (") + std::strerror(error) +
                "): not accepting until a connection closes");
    }
  }

  void ResumeAccepting() {
    if (!accept_paused) return;
    accept_paused = false;
    for (std::size_t i = 0; i < listeners.size(); ++i)
      Watch(listeners[i].fd, EPOLLIN, kListenerTag | i);
  }

  void Watch(int fd, std::uint32_t events, std::uint64_t tag) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = tag;
    if (::epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &ev) != 0) ThrowErrno("epoll_ctl");
  }

  void Wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd, &one, sizeof one);
  }

  void Stop() {
    {
      std::lock_guard lock(mutex);
      if (stopped) return;
      stopped = true;
    }
    stopping = true;
    Wake();
    if (thread.joinable()) thread.join();
    std::lock_guard lock(mutex);
    for (auto& [id, c] : connections) MarkDead(*c, "server stopped");
    Reap();
    for (auto& l : listeners) ::close(l.fd);
    listeners.clear();
    if (wake_fd >= 0) ::close(wake_fd);
    if (epoll_fd >= 0) ::close(epoll_fd);
    wake_fd = epoll_fd = -1;
  }

  int TimeoutMs() {
    std::lock_guard lock(mutex);
    auto now = Clock::now();
    auto next = now + std::chrono::seconds(1);
    if (options.tick.count() > 0) next = std::min(next, next_tick);
    if (options.api_heartbeat.count() > 0) next = std::min(next, next_heartbeat);
    if (!timers.empty()) next = std::min(next, timers.begin()->first);
    if (next <= now) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
  }

  void Loop() {
    epoll_event events[128];
    while (!stopping) {
      int n = ::epoll_wait(epoll_fd, events, 128, TimeoutMs());
      std::lock_guard lock(mutex);
      for (int i = 0; i < n; ++i) {
        std::uint64_t tag = events[i].data.u64;
        if (tag == kWakeTag) {
          std::uint64_t drained;
          [[maybe_unused]] auto r = ::read(wake_fd, &drained, sizeof drained);
        } else if (tag & kListenerTag) {
          Accept(listeners[tag & ~kListenerTag]);
        } else if (auto* c = Find(tag)) {
          OnEvent(*c, events[i].events);
        }
      }
      RunDue(Clock::now());
      Reap();
    }
  }

  void RunDue(Clock::time_point now) {
    while (!timers.empty() && timers.begin()->first <= now) {
      auto action = std::move(timers.begin()->second);
      timers.erase(timers.begin());
      action();
    }
    if (options.tick.count() > 0 && now >= next_tick) {
      Tick();
      next_tick += options.tick;
      if (next_tick < now) next_tick = now + options.tick;  // a stall skips, it does not burst
    }
    if (options.api_heartbeat.count() > 0 && now >= next_heartbeat) {
      for (auto& [id, c] : connections) {
        if (c->role == Role::Api && c->uid != 0)
          QueueWire(*c, FrameMessage(ResponseHeader(kCheckAlive, 0, 0)));
      }
      next_heartbeat = now + options.api_heartbeat;
    }
  }

  Connection* Find(std::uint64_t id) {
    auto it = connections.find(id);
    return it == connections.end() || it->second->dead ? nullptr : it->second.get();
  }

  Connection* FindUserConnection(Role role, std::int64_t uid) {
    auto it = world.users.find(uid);
    if (it == world.users.end()) return nullptr;
    if (role == Role::Api) return Find(it->second.api_connection);
    if (role == Role::Realtime) return Find(it->second.rt_connection);
    for (auto& [id, c] : connections) {
      if (c->role == Role::Login && c->uid == uid && !c->dead) return c.get();
    }
    return nullptr;
  }

  void Record(EventKind kind, const Connection& c, std::string note, std::int16_t command = 0,
              std::int64_t id = 0, ByteView body = {}) {
    if (!recorder.enabled()) return;
    recorder.Add({Clock::now(), kind, c.role, c.id, c.uid, command, id,
                  Bytes(body.begin(), body.end()), std::move(note)});
  }

  void Log(const Connection& c, const std::string& text) {
    world.Log(std::string(RoleName(c.role)) + ": connection " + std::to_string(c.id) + " " + text);
  }

  void Accept(const Listener& listener) {
    for (;;) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = ::accept4(listener.fd, reinterpret_cast<sockaddr*>(&addr), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        int e = errno;
        if (e == EINTR || e == ECONNABORTED) continue;
        if (e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM) {
          PauseAccepting(e);
        } else if ((e == EAGAIN || e == EWOULDBLOCK) && short_of_descriptors) {
          short_of_descriptors = false;
          world.Log("accepting connections again");
        }
        return;
      }
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto c = std::make_unique<Connection>();
      c->id = next_connection++;
      c->role = listener.role;
      c->fd = fd;
      c->peer = PeerText(addr);
      c->faults = faults[RoleIndex(listener.role)];
      if (UsesTls(listener.role)) c->tls = std::make_unique<TlsStream>(pki->server_context());
      ++stats.connections_accepted;
      Record(EventKind::Connected, *c, c->peer);
      Log(*c, "from " + c->peer);
      if (c->faults.close_on_accept) {
        ::close(fd);
        Record(EventKind::Closed, *c, "closed on accept");
        Log(*c, "closed on accept");
        continue;
      }
      c->reading = c->faults.stop_reading_after != 0;
      c->interest = c->reading ? EPOLLIN | EPOLLRDHUP : 0;
      Watch(fd, c->interest, c->id);
      connections.emplace(c->id, std::move(c));
    }
  }

  void OnEvent(Connection& c, std::uint32_t events) {
    if (events & EPOLLERR) return MarkDead(c, "socket error");
    if (events & EPOLLOUT) Flush(c);
    if (!c.dead && c.reading && (events & (EPOLLIN | EPOLLHUP | EPOLLRDHUP))) ReadFrom(c);
  }

  void ReadFrom(Connection& c) {
    std::uint8_t buf[65536];
    for (int round = 0; round < 16 && c.reading && !c.dead; ++round) {
      ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) {
        Ingest(c, ByteView(buf, static_cast<std::size_t>(n)));
      } else if (n == 0) {
        return MarkDead(c, "closed by peer");
      } else if (errno == EINTR) {
        continue;
      } else {
        if (errno != EAGAIN && errno != EWOULDBLOCK) MarkDead(c, std::strerror(errno));
        return;
      }
    }
  }

  void Ingest(Connection& c, ByteView data) {
    if (c.tls) {
      Bytes plain;
      Bytes cipher_out;
      bool ok = c.tls->Receive(data, plain, cipher_out);
      AppendOut(c, cipher_out);
      if (!ok) return MarkDead(c, "TLS: " + c.tls->error());
      if (c.role == Role::Web) return HandleWeb(c, plain);
      c.reader.Feed(plain);
    } else {
      c.reader.Feed(data);
    }
    ProcessFrames(c);
  }

  void ProcessFrames(Connection& c) {
    while (c.reading && !c.dead) {
      std::size_t dropped = c.reader.dropped_inner_frames();
      std::optional<Bytes> message;
      try {
        message = c.reader.Next();
      } catch (const FrameError& e) {
        ++stats.frame_errors;
        Record(EventKind::FrameError, c, e.what());
        Log(c, std::string("refused a frame: ") + e.what());
        return MarkDead(c, e.what());
      }
      if (c.reader.dropped_inner_frames() != dropped) {
        ++stats.frame_errors;
        Record(EventKind::FrameError, c, "malformed inner frame dropped");
      }
      if (!message) return;
      HandleMessage(c, *message);
      ++c.requests;
      if (c.faults.stop_reading_after > 0 && c.requests >= c.faults.stop_reading_after) {
        SetReadingOf(c, false);
      }
    }
  }

  void HandleMessage(Connection& c, const Bytes& message) {
    if (message.size() < 10) {
      ++stats.frame_errors;
      Record(EventKind::FrameError, c, "message shorter than a request header", 0, 0, message);
      return;
    }
    Reader r(message);
    std::int16_t command = r.I16();
    std::int64_t id = r.I64();
    ByteView body = r.rest();
    bool position = c.role == Role::Realtime && command == kRtPosition;
    if (!position || options.record_positions) Record(EventKind::Request, c, {}, command, id, body);
    switch (c.role) {
      case Role::Login:
        return Answer(c, LoginOperations(), command, id, body);
      case Role::Api:
        return Answer(c, ApiOperations(), command, id, body);
      case Role::Realtime:
        if (command == kRtHello) return RtHello(c, id, body);
        if (position) return RtPosition(c, id, body);
        return;
      case Role::Web:
        return;  // web connections carry HTTP, never frames
    }
  }

  std::optional<Reply> TakeScript(Role role, std::int16_t command) {
    auto it = scripts.find({role, command});
    if (it == scripts.end() || it->second.empty()) return std::nullopt;
    Reply reply = it->second.front();
    if (it->second.front().times > 0 && --it->second.front().times == 0) it->second.pop_front();
    return reply;
  }

  void Answer(Connection& c, std::span<const Operation> table, std::int16_t command,
              std::int64_t id, ByteView body) {
    std::optional<Reply> script = TakeScript(c.role, command);
    Fault fault = script ? script->fault : Fault::None;
    if (fault == Fault::NoAnswer) return;
    if (fault == Fault::Close) return MarkDead(c, "closed instead of answering");
    const Operation* op = FindOperation(table, command);
    if (!op && !script) return;  // no such request: nothing the peer could decode

    Call call(world, c.id, c.uid, command, id, body);
    bool forced_failure = script && script->status && *script->status != 0;
    bool greeted = c.role != Role::Api || command == kApiHello || c.uid != 0;
    bool run = op && greeted && !forced_failure;
    if (!greeted) call.status = kAuthorizationFailure;
    if (run) {
      try {
        op->handle(call);
      } catch (const WireError& e) {
        call.status = kInvalidParameter;
        call.out = Writer();
        call.pushes.clear();
        Record(EventKind::FrameError, c, std::string(op->name) + ": " + e.what(), command, id);
      }
    }
    if (script && script->status) call.status = *script->status;
    if (op && !run && op->shape == Shape::AlwaysBody && op->error_body) op->error_body(call);
    if (op && op->shape != Shape::AlwaysBody &&
        !(op->shape == Shape::ErrorTwin && call.status == 0)) {
      call.out = Writer();
    }
    Bytes answer_body = script && script->body ? *script->body : call.out.Take();
    std::int16_t answer_command = script && script->command ? *script->command : command;
    if (fault == Fault::UnknownCommand) answer_command = kUnknownCommand;
    Send(c, Concat(ResponseHeader(answer_command, id, call.status), answer_body), script);
    for (auto& [uid, push] : call.pushes) {
      if (auto* target = FindUserConnection(Role::Api, uid)) QueueWire(*target, FrameMessage(push));
    }
  }

  // Sends one answer as the script asks: late, held, doubled or misframed.
  void Send(Connection& c, const Bytes& message, const std::optional<Reply>& script) {
    Fault fault = script ? script->fault : Fault::None;
    Bytes wire = EncodeAnswer(message, fault);
    int copies = script ? std::max(1, script->copies) : 1;
    auto delay = script ? script->delay : std::chrono::milliseconds(0);
    for (int i = 0; i < copies; ++i) {
      if (fault == Fault::Hold) {
        held.push_back({c.id, wire, fault});
      } else if (delay.count() > 0) {
        timers.emplace(Clock::now() + delay, [this, id = c.id, wire, fault] {
          if (auto* target = Find(id)) Deliver(*target, wire, fault);
        });
        Wake();
      } else {
        Deliver(c, wire, fault);
      }
    }
  }

  void Deliver(Connection& c, const Bytes& wire, Fault fault) {
    ++c.replies;
    if (fault == Fault::CloseAfterAnswer ||
        (c.faults.close_after_replies >= 0 && c.replies >= c.faults.close_after_replies)) {
      c.close_when_flushed = true;
    }
    QueueWire(c, wire);
  }

  // ---- web ----

  void HandleWeb(Connection& c, ByteView plain) {
    if (c.web_answered) return;  // one request per connection
    c.http_in.append(plain.begin(), plain.end());
    web::RequestHead head;
    web::HeadState state = web::ParseHead(c.http_in, head);
    if (state == web::HeadState::Incomplete) return;
    c.web_answered = true;
    c.http_in.clear();
    if (state == web::HeadState::Bad) {
      Record(EventKind::FrameError, c, "malformed HTTP request");
      return SendWeb(c, 400, "bad request", std::nullopt);
    }
    Record(EventKind::Request, c, head.target);
    std::optional<std::string> token = web::FetchToken(head.path);
    Log(c, head.method + " " + (token ? std::string("/api/fetch/...") : head.path));
    std::optional<Reply> script = TakeScript(Role::Web, 0);
    if (script && script->fault == Fault::NoAnswer) return SetReadingOf(c, false);
    if (script && script->fault == Fault::Close) return MarkDead(c, "closed instead of answering");
    auto [status, body] = WebAnswer(head, token);
    if (script && script->status) status = *script->status;
    if (script && script->body) body.assign(script->body->begin(), script->body->end());
    SendWeb(c, status, body, script);
  }

  std::pair<int, std::string> WebAnswer(const web::RequestHead& head,
                                        const std::optional<std::string>& token) {
    if (head.method != "GET") return {405, "only GET"};
    if (token) {
      auto known = std::find_if(options.web_tokens.begin(), options.web_tokens.end(),
                                [&](const WebToken& t) { return t.token == *token; });
      if (known == options.web_tokens.end()) return {403, "denied"};
      std::optional<std::string> record = known->record;
      if (!record) {
        auto account = std::find_if(world.accounts.begin(), world.accounts.end(),
                                    [&](const Account& a) { return a.uid == known->uid; });
        if (account != world.accounts.end()) record = web::AccountRecord(*account);
      }
      if (!record) return {500, "no record for this token"};
      std::optional<std::string> answer = web::FetchAnswer(options.common_key, known->iv, *record);
      if (!answer) return {500, "no common key"};
      return {200, *answer};
    }
    if (auto document = options.documents.find(head.path); document != options.documents.end()) {
      return {200, document->second};
    }
    if (std::optional<std::string> file = web::ContentFile(options.content_dir, head.path)) {
      return {200, *file};
    }
    return {404, "not found"};
  }

  void SendWeb(Connection& c, int status, std::string_view body,
               const std::optional<Reply>& script) {
    std::string answer = web::Answer(status, body, "application/json");
    Bytes wire(answer.begin(), answer.end());
    auto delay = script ? script->delay : std::chrono::milliseconds(0);
    if (delay.count() > 0) {
      timers.emplace(Clock::now() + delay, [this, id = c.id, wire] {
        if (auto* target = Find(id)) Deliver(*target, wire, Fault::CloseAfterAnswer);
      });
      Wake();
    } else {
      Deliver(c, wire, Fault::CloseAfterAnswer);
    }
  }

  // ---- real time ----

  std::uint8_t StateFor(User& user, std::optional<RtFrame>& script) {
    if (!script && !user.rt_script.empty()) {
      script = std::move(user.rt_script.front());
      user.rt_script.pop_front();
    }
    return script && script->state ? *script->state : options.rt_state;
  }

  void RtHello(Connection& c, std::int64_t id, ByteView body) {
    std::optional<Reply> script = TakeScript(Role::Realtime, kRtHello);
    Fault fault = script ? script->fault : Fault::None;
    if (fault == Fault::NoAnswer) return;
    if (fault == Fault::Close) return MarkDead(c, "closed instead of answering");
    std::int16_t status = kAuthorizationFailure;
    std::int64_t uid = 0;
    std::int32_t area = 0;
    if (body.size() >= 16) {
      Token token;
      std::copy_n(body.begin(), 16, token.begin());
      if (auto it = world.rt_tokens.find(token); it != world.rt_tokens.end()) {
        status = 0;
        std::tie(uid, area) = it->second;
      }
    } else {
      status = kInvalidParameter;
    }
    if (script && script->status) status = *script->status;
    bool was_active = c.active;
    if (status == 0 && uid != 0) {
      if (c.uid != 0 && c.uid != uid) world.UserFor(c.uid).rt_connection = 0;
      c.uid = uid;
      User& user = world.UserFor(uid);
      if (auto* old = Find(user.rt_connection); old && old != &c) old->active = false;
      user.rt_connection = c.id;
      user.area = area;
      user.in_room = true;
      c.active = true;
      world.Log("realtime: user " + std::to_string(uid) + " entered area " + std::to_string(area));
    }
    Writer w;
    w.U8(options.rt_state)
        .I16(script && script->command ? *script->command : kRtHello)
        .I64(id)
        .I16(status);
    if (was_active) {
      User& user = world.UserFor(c.uid);
      AppendPositions(w, c, user, NearbyOf(user, Participants()));
    }
    Send(c, w.Take(), script);
  }

  void RtPosition(Connection& c, std::int64_t id, ByteView body) {
    if (!c.active || body.size() < kPlayerPositionSize) return;
    ++stats.rt_positions_received;
    User& user = world.UserFor(c.uid);
    user.position.assign(body.begin(), body.begin() + kPlayerPositionSize);
    Reader r(body);
    user.x = r.F32();
    user.y = r.F32();
    user.z = r.F32();
    if (options.rt_ack_positions) {
      Writer w;
      w.U8(options.rt_state).I16(kRtPosition).I64(id).I16(c.frame++).Raw(user.position);
      QueueWire(c, FrameMessage(w.bytes()));
    }
  }

  std::vector<Participant> Participants() {
    std::vector<Participant> out;
    for (auto& [id, c] : connections) {
      if (c->role != Role::Realtime || c->dead || !c->active) continue;
      const User& user = world.UserFor(c->uid);
      if (user.in_room && user.rt_connection == c->id) out.push_back({&user, c.get()});
    }
    return out;
  }

  std::vector<RtUser> NearbyOf(const User& receiver, const std::vector<Participant>& all) {
    struct Candidate {
      float distance2;
      const User* user;
    };
    std::vector<Candidate> near;
    float r2 = options.rt_radius * options.rt_radius;
    for (const auto& p : all) {
      const User& u = *p.user;
      if (u.uid == receiver.uid || u.area != receiver.area) continue;
      float dx = u.x - receiver.x, dy = u.y - receiver.y, dz = u.z - receiver.z;
      float d2 = dx * dx + dy * dy + dz * dz;
      if (d2 <= r2) near.push_back({d2, &u});
    }
    std::sort(near.begin(), near.end(), [](const Candidate& a, const Candidate& b) {
      return a.distance2 != b.distance2 ? a.distance2 < b.distance2 : a.user->uid < b.user->uid;
    });
    if (near.size() > kMaxNearbyUsers) near.resize(kMaxNearbyUsers);
    std::vector<RtUser> out;
    out.reserve(near.size());
    for (const auto& n : near) {
      RtUser ru;
      ru.uid = n.user->uid;
      ru.x = n.user->x;
      ru.y = n.user->y;
      ru.z = n.user->z;
      Reader r(n.user->position);
      r.Raw(12);
      ru.direction = r.I16();
      ru.user_state = r.I16();
      r.Raw(4);
      ByteView ex = r.Raw(10);
      std::copy(ex.begin(), ex.end(), ru.ex.begin());
      out.push_back(ru);
    }
    return out;
  }

  // Frame number, the receiver's own position as held, then the users as half offsets from it.
  void AppendPositions(Writer& w, Connection& c, const User& receiver,
                       const std::vector<RtUser>& users, RtCut cut = RtCut::None) {
    if (cut == RtCut::BeforeOwnPosition) {
      w.I16(c.frame++).Raw(ByteView(receiver.position).first(10));
      return;
    }
    w.I16(c.frame++).Raw(receiver.position);
    if (cut == RtCut::AfterOwnPosition) return;
    std::size_t count = std::min(users.size(), kMaxNearbyUsers);
    if (cut == RtCut::InsideUsers) {
      w.U8(static_cast<std::uint8_t>(std::max<std::size_t>(count, 1)))
          .I64(count ? users[0].uid : 0);
      return;
    }
    w.U8(static_cast<std::uint8_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
      const RtUser& u = users[i];
      w.I64(u.uid)
          .I16(static_cast<std::int16_t>(FloatToHalf(u.x - receiver.x)))
          .I16(static_cast<std::int16_t>(FloatToHalf(u.y - receiver.y)))
          .I16(static_cast<std::int16_t>(FloatToHalf(u.z - receiver.z)))
          .I16(u.direction)
          .I16(u.user_state)
          .Raw(u.ex);
    }
  }

  void Tick() {
    std::vector<Participant> all = Participants();
    for (const auto& p : all) {
      Connection& c = *p.connection;
      User& user = world.UserFor(c.uid);
      std::optional<RtFrame> script;
      std::uint8_t state = StateFor(user, script);
      std::int16_t command = script && script->command ? *script->command : kRtPosition;
      Writer w;
      w.U8(state).I16(command);
      if (command == kRtPosition || command == kRtHello) w.I64(0);
      if (command == kRtHello) w.I16(0);
      std::vector<RtUser> users = script && script->users ? *script->users : NearbyOf(user, all);
      AppendPositions(w, c, user, users, script ? script->cut : RtCut::None);
      QueueWire(c, FrameMessage(w.bytes()));
      ++stats.rt_frames_sent;
    }
  }

  // ---- sockets ----

  void AppendOut(Connection& c, ByteView bytes) {
    if (bytes.empty()) return;
    c.out.insert(c.out.end(), bytes.begin(), bytes.end());
    Flush(c);
  }

  void QueueWire(Connection& c, ByteView wire) {
    if (c.dead) return;
    if (c.tls) {
      Bytes cipher;
      c.tls->Send(wire, cipher);
      AppendOut(c, cipher);
    } else {
      AppendOut(c, wire);
    }
  }

  void Flush(Connection& c) {
    if (c.dead) return;
    while (c.out_pos < c.out.size()) {
      ssize_t n = ::send(c.fd, c.out.data() + c.out_pos, c.out.size() - c.out_pos,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        c.out_pos += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        return MarkDead(c, std::string("send failed: ") + std::strerror(errno));
      }
    }
    if (c.out_pos == c.out.size()) {
      c.out.clear();
      c.out_pos = 0;
      if (c.close_when_flushed) {
        ::shutdown(c.fd, SHUT_WR);
        return MarkDead(c, "closed after answering");
      }
    } else if (c.out.size() - c.out_pos > kSendBufferLimit) {
      return MarkDead(c, "peer does not read; send buffer over its limit");
    } else if (c.out_pos > (1u << 20)) {
      c.out.erase(c.out.begin(), c.out.begin() + static_cast<std::ptrdiff_t>(c.out_pos));
      c.out_pos = 0;
    }
    UpdateInterest(c);
  }

  void UpdateInterest(Connection& c) {
    std::uint32_t want = 0;
    if (c.reading) want |= EPOLLIN | EPOLLRDHUP;
    if (c.out_pos < c.out.size()) want |= EPOLLOUT;
    if (want == c.interest) return;
    epoll_event ev{};
    ev.events = want;
    ev.data.u64 = c.id;
    ::epoll_ctl(epoll_fd, EPOLL_CTL_MOD, c.fd, &ev);
    c.interest = want;
  }

  void SetReadingOf(Connection& c, bool reading) {
    c.reading = reading;
    UpdateInterest(c);
    if (reading) ProcessFrames(c);
  }

  void MarkDead(Connection& c, std::string reason) {
    if (c.dead) return;
    c.dead = true;
    c.close_reason = std::move(reason);
  }

  // Closes the connections marked dead. Runs where no iteration over them is under way.
  void Reap() {
    for (auto it = connections.begin(); it != connections.end();) {
      Connection& c = *it->second;
      if (!c.dead) {
        ++it;
        continue;
      }
      ::close(c.fd);
      if (c.uid != 0) {
        if (auto u = world.users.find(c.uid); u != world.users.end()) {
          if (c.role == Role::Api && u->second.api_connection == c.id) u->second.api_connection = 0;
          if (c.role == Role::Realtime && u->second.rt_connection == c.id)
            u->second.rt_connection = 0;
        }
      }
      Record(EventKind::Closed, c, c.close_reason);
      Log(c, "closed (" + c.close_reason + ")");
      it = connections.erase(it);
      if (!stopping) ResumeAccepting();
    }
  }
};

Account MakeTestAccount(std::int64_t uid, std::string display_name) {
  Account a;
  for (std::size_t i = 0; i < 16; ++i) {
    auto part = i < 8 ? static_cast<std::uint64_t>(uid) >> (8 * i) : 0x47 + i;
    a.guid[i] = static_cast<std::uint8_t>(part);
    a.key[i] = static_cast<std::uint8_t>(~part);
  }
  a.uid = uid;
  a.display_name = display_name.empty() ? "player" + std::to_string(uid) : std::move(display_name);
  return a;
}

VenueServer::VenueServer(ServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
  try {
    impl_->Start();
  } catch (...) {
    impl_->Stop();
    throw;
  }
}

VenueServer::~VenueServer() {
  Stop();
}

void VenueServer::Stop() {
  impl_->Stop();
}

std::uint16_t VenueServer::port(Role role) const {
  return impl_->ports[RoleIndex(role)];
}

std::string VenueServer::host() const {
  return impl_->options.bind == Bind::V6 ? "::1" : "127.0.0.1";
}

const TestPki* VenueServer::pki() const {
  return impl_->pki.get();
}

Recorder& VenueServer::recorder() {
  return impl_->recorder;
}

ServerStats VenueServer::stats() const {
  std::lock_guard lock(impl_->mutex);
  ServerStats s = impl_->stats;
  s.open_connections = impl_->connections.size();
  s.sign_ins = impl_->world.sign_ins;
  return s;
}

void VenueServer::AddAccount(const Account& account) {
  std::lock_guard lock(impl_->mutex);
  impl_->world.accounts.push_back(account);
}

void VenueServer::Script(Role role, std::int16_t command, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->scripts[{role, command}].push_back(std::move(reply));
}

void VenueServer::AddWebToken(WebToken token) {
  std::lock_guard lock(impl_->mutex);
  impl_->options.web_tokens.push_back(std::move(token));
}

void VenueServer::SetWebRecord(const std::string& token, std::string record) {
  std::lock_guard lock(impl_->mutex);
  for (WebToken& known : impl_->options.web_tokens) {
    if (known.token == token) known.record = record;
  }
}

void VenueServer::RegisterDocument(std::string path, std::string body) {
  std::lock_guard lock(impl_->mutex);
  impl_->options.documents.insert_or_assign(std::move(path), std::move(body));
}

void VenueServer::ClearScripts() {
  std::lock_guard lock(impl_->mutex);
  impl_->scripts.clear();
}

void VenueServer::SetConnectionFaults(Role role, ConnectionFaults faults) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults[RoleIndex(role)] = faults;
}

void VenueServer::ReleaseHeld(bool reverse) {
  std::lock_guard lock(impl_->mutex);
  auto held = std::move(impl_->held);
  impl_->held.clear();
  if (reverse) std::reverse(held.begin(), held.end());
  for (auto& h : held) {
    if (auto* c = impl_->Find(h.connection)) impl_->Deliver(*c, h.wire, Fault::None);
  }
  impl_->Reap();
}

bool VenueServer::Push(std::int64_t uid, std::int16_t command, ByteView body,
                       std::int64_t timestamp, std::int16_t status) {
  std::lock_guard lock(impl_->mutex);
  auto* c = impl_->FindUserConnection(Role::Api, uid);
  if (!c) return false;
  impl_->QueueWire(*c, FrameMessage(Concat(ResponseHeader(command, timestamp, status), body)));
  impl_->Reap();
  return true;
}

bool VenueServer::PushIdNotification(std::int64_t uid, std::int16_t nid, std::int64_t msg_id) {
  Writer w;
  w.I16(nid).I64(msg_id);
  return Push(uid, kIdNotification, w.bytes());
}

bool VenueServer::PushStringNotification(std::int64_t uid, std::int16_t msg_type,
                                         std::string_view text) {
  constexpr std::size_t kStringTwoFortyLimit = 240;
  Writer w;
  w.I16(msg_type).Text(text, kStringTwoFortyLimit);
  return Push(uid, kStringNotification, w.bytes());
}

void VenueServer::ScriptRtFrames(std::int64_t uid, std::vector<RtFrame> frames) {
  std::lock_guard lock(impl_->mutex);
  auto& queue = impl_->world.UserFor(uid).rt_script;
  for (auto& f : frames) queue.push_back(std::move(f));
}

void VenueServer::ScriptRtStates(std::int64_t uid, const std::vector<std::uint8_t>& states) {
  std::vector<RtFrame> frames;
  for (std::uint8_t s : states) {
    RtFrame frame;
    frame.state = s;
    frames.push_back(std::move(frame));
  }
  ScriptRtFrames(uid, std::move(frames));
}

void VenueServer::TickNow() {
  std::lock_guard lock(impl_->mutex);
  impl_->Tick();
  impl_->Reap();
}

bool VenueServer::CloseClient(Role role, std::int64_t uid) {
  std::lock_guard lock(impl_->mutex);
  auto* c = impl_->FindUserConnection(role, uid);
  if (!c) return false;
  impl_->MarkDead(*c, "closed by the test");
  impl_->Reap();
  return true;
}

bool VenueServer::SetReading(Role role, std::int64_t uid, bool reading) {
  std::lock_guard lock(impl_->mutex);
  auto* c = impl_->FindUserConnection(role, uid);
  if (!c) return false;
  impl_->SetReadingOf(*c, reading);
  impl_->Reap();
  return true;
}

}  // namespace Zuq::DevServer
