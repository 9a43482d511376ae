/*
 * Drives `SocketIo` against loopback servers: connecting over IPv4 and IPv6, a refusal, a
 * time-out, an abort and a peer reset. A recording listener stores what the I/O thread reports,
 * and the test thread waits on it for a number of events or bytes before it compares. Where a test
 * must show that nothing more is reported, it first destroys the `SocketIo`, which joins the I/O
 * thread, so the record can no longer change.
 */
#include "comm/socket_io.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>

#include "comm/testing/loopback_server.h"

namespace Zuq::Comm {
namespace {

using namespace std::chrono_literals;
using Testing::LoopbackServer;

// Records what the I/O thread reports, in order.
class Recorder : public SocketIo::Listener {
 public:
  void OnConnected() override { Add("connected"); }
  // Bytes are joined rather than recorded as events, since TCP may deliver one write in several
  // chunks.
  void OnReceived(std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    received_.append(bytes.begin(), bytes.end());
    changed_.notify_all();
  }
  void OnConnectFailed(int code, const std::string&) override {
    Add("connect failed " + std::to_string(code));
  }
  void OnReceiveFailed(int code, const std::string&) override {
    Add("receive failed " + std::to_string(code));
  }
  void OnRemoteClosed() override { Add("closed"); }

  // Waits until `count` events were reported; gives them.
  std::vector<std::string> WaitForEvents(std::size_t count) {
    std::unique_lock lock(mutex_);
    // A wait that runs out gives whatever was recorded, so a missing event fails the caller's
    // comparison instead of hanging the test.
    changed_.wait_for(lock, 5s, [&] { return events_.size() >= count; });
    return events_;
  }
  std::string WaitForReceived(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return received_.size() >= count; });
    return received_;
  }

 private:
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  // Guards both records, which the I/O thread fills while the test thread reads them.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::string received_;
};

// One connection attempt with its listener. Members are destroyed in reverse order, so `io` goes
// first and joins its thread while the recorder still exists.
struct Attempt {
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::unique_ptr<SocketIo> io = std::make_unique<SocketIo>();

  void Start(SocketIo::Target target, SocketIo::Options options = {}) {
    // The recorder is passed twice: as the listener, by reference, and as the owner that the I/O
    // thread holds while it runs.
    io->Start(std::move(target), options, *recorder, recorder);
  }
};

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(SocketIoTest, ConnectsReceivesAndReportsTheRemoteClose) {
  // `v6` picks the server and `useV6` the kind of client socket; they differ in the dual-stack
  // row, where an IPv6 socket reaches the IPv4 server.
  struct Case {
    const char* name;
    bool v6;
    SocketIo::Target target;
    bool useV6;
  };
  LoopbackServer v4;
  LoopbackServer v6(true);
  const Case cases[] = {
      {"end point", false, {IPEndPoint::Parse("127.0.0.1", v4.Port()), "", 0}, false},
      {"host name", false, {std::nullopt, "localhost", v4.Port()}, false},
      {"IPv4 on a dual-stack socket", false, {std::nullopt, "127.0.0.1", v4.Port()}, true},
      {"IPv6", true, {std::nullopt, "::1", v6.Port()}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer& server = c.v6 ? v6 : v4;
    Attempt attempt;
    attempt.Start(c.target, {.useV6 = c.useV6});
    ASSERT_TRUE(server.Accept());
    EXPECT_EQ(attempt.recorder->WaitForEvents(1), std::vector<std::string>{"connected"});
    ASSERT_TRUE(attempt.io->Send(Bytes("hello")));
    EXPECT_EQ(server.Read(5), Bytes("hello"));
    server.Write(Bytes("abc"));
    EXPECT_EQ(attempt.recorder->WaitForReceived(3), "abc");
    // Ends just the accepted connection; the same server accepts again for the next case.
    server.Close();
    EXPECT_EQ(attempt.recorder->WaitForEvents(2),
              (std::vector<std::string>{"connected", "closed"}));
  }
}

TEST(SocketIoTest, ARefusedConnectIsReported) {
  Attempt attempt;
  attempt.Start({IPEndPoint::Parse("127.0.0.1", Testing::ClosedPort()), "", 0});
  EXPECT_EQ(attempt.recorder->WaitForEvents(1),
            std::vector<std::string>{"connect failed " + std::to_string(ECONNREFUSED)});
  std::string error;
  // After a failed connect a send is refused with a fixed reason rather than an errno text.
  EXPECT_FALSE(attempt.io->Send(Bytes("x"), &error));
  EXPECT_EQ(error, "not connected");
}

TEST(SocketIoTest, APendingConnectEndsAtItsTimeOutOrAtOnceWhenAborted) {
  Testing::StalledListener stalled;
  SocketIo::Target target{IPEndPoint::Parse("127.0.0.1", stalled.Port()), "", 0};
  {
    // The 100 ms limit makes the time-out arrive well inside the recorder's own 5 s wait.
    Attempt attempt;
    attempt.Start(target, {.connectTimeout = 100ms});
    EXPECT_EQ(attempt.recorder->WaitForEvents(1),
              std::vector<std::string>{"connect failed " + std::to_string(ETIMEDOUT)});
  }
  Attempt attempt;
  attempt.Start(target);  // the usual 10 s
  auto began = std::chrono::steady_clock::now();
  attempt.io.reset();  // aborts and joins the I/O thread
  // Two seconds is far below the 10 s time-out, so passing shows that the abort ended the connect.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  // A count of 0 is met at once; with the thread joined, an empty list is final.
  EXPECT_TRUE(attempt.recorder->WaitForEvents(0).empty());
}

TEST(SocketIoTest, AbortWhileReceivingReportsNothing) {
  LoopbackServer server;
  Attempt attempt;
  attempt.Start({IPEndPoint::Parse("127.0.0.1", server.Port()), "", 0});
  ASSERT_TRUE(server.Accept());
  // Makes sure the abort falls in the receiving phase, not during the connect.
  attempt.recorder->WaitForEvents(1);
  attempt.io->Abort();
  EXPECT_TRUE(server.ReadToEnd().empty());  // the client side shut down
  server.Write(Bytes("late"));
  // Without the join, a late report could still arrive after the checks below.
  attempt.io.reset();  // joins the I/O thread
  EXPECT_EQ(attempt.recorder->WaitForEvents(1), std::vector<std::string>{"connected"});
  EXPECT_EQ(attempt.recorder->WaitForReceived(0), "");
}

TEST(SocketIoTest, WritingToAResetPeerFailsWithoutSigpipe) {
  // The test runner may ignore SIGPIPE for its children; the default action is what matters.
  signal(SIGPIPE, SIG_DFL);
  LoopbackServer server;
  Attempt attempt;
  attempt.Start({IPEndPoint::Parse("127.0.0.1", server.Port()), "", 0});
  ASSERT_TRUE(server.Accept());
  attempt.recorder->WaitForEvents(1);
  server.Reset();
  std::vector<std::uint8_t> chunk(64 * 1024, 0x5A);
  bool failed = false;
  // The first writes may still succeed, as the kernel can accept bytes before the reset is
  // noticed; hence up to 100 tries.
  for (int i = 0; i < 100 && !failed; ++i) failed = !attempt.io->Send(chunk);
  EXPECT_TRUE(failed);
  auto events = attempt.recorder->WaitForEvents(2);
  ASSERT_EQ(events.size(), 2u);
  // Either end is valid: the receive may meet the reset itself, or see the end of the stream after
  // the failed write shut the connection down.
  EXPECT_TRUE(events[1] == "receive failed " + std::to_string(ECONNRESET) || events[1] == "closed")
      << events[1];
}

}  // namespace
}  // namespace Zuq::Comm
