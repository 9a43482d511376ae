#include "client/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "comm/byte_string_reader.h"
#include "comm/certificate_validator.h"
#include "comm/decoder.h"
#include "comm/packet.h"
#include "comm/testing/loopback_server.h"
#include "comm/testing/test_pki.h"
#include "comm/testing/tls_test_server.h"
#include "comm/thread_reaper.h"
#include "comm/timer_service.h"
#include "devserver/server.h"

namespace ZuqgNetworkClient {
namespace {

using namespace std::chrono_literals;
using Zuq::DevServer::Fault;
using Zuq::DevServer::Reply;
using Zuq::DevServer::Role;

constexpr std::int16_t kCheckAlive = 0x0090;
constexpr std::int16_t kNeverAnswered = 0x7F01;  // no server knows it
constexpr std::int16_t kCloses = 0x7F02;         // scripted: the server closes instead
constexpr auto kWait = 5s;                       // real time any one step may take

// A message that is only its header, for the test server's answers and our requests.
class HeaderResponse final : public Zuq::Comm::Response {
 public:
  HeaderResponse(std::int16_t cmd, std::int64_t id, std::int16_t status)
      : Response(id, status), cmd_(cmd) {}
  std::int16_t CmdId() const override { return cmd_; }

 private:
  std::int16_t cmd_;
};

class HeaderRequest final : public Zuq::Comm::Request {
 public:
  HeaderRequest(std::int16_t cmd, std::int64_t id) : Request(id), cmd_(cmd) {}
  std::int16_t CmdId() const override { return cmd_; }

 private:
  std::int16_t cmd_;
};

class HeaderDecoder final : public Zuq::Comm::Decoder {
 public:
  Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Request>> DecodeRequest(
      Zuq::Comm::IO::ByteStringReader& reader) override {
    const std::int16_t cmd = reader.ReadShortLE();
    return Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Request>>::Some(
        std::make_shared<HeaderRequest>(cmd, reader.ReadLongLE()));
  }
  Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Response>> DecodeResponse(
      Zuq::Comm::IO::ByteStringReader& reader) override {
    const std::int16_t cmd = reader.ReadShortLE();
    const std::int64_t id = reader.ReadLongLE();
    return Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Response>>::Some(
        std::make_shared<HeaderResponse>(cmd, id, reader.ReadShortLE()));
  }
};

using Answer = std::shared_ptr<const HeaderResponse>;

// What the test observes, from whichever thread it happens on, in order.
class Journal {
 public:
  void Add(std::string entry) {
    std::lock_guard guard(mutex_);
    entries_.push_back(std::move(entry));
    changed_.notify_all();
  }
  std::vector<std::string> Entries() const {
    std::lock_guard guard(mutex_);
    return entries_;
  }
  // Waits (real time, bounded) until `count` entries are there.
  bool WaitForCount(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWait, [&] { return entries_.size() >= count; });
  }
  bool WaitFor(const std::string& entry) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWait, [&] {
      for (const auto& e : entries_) {
        if (e == entry) return true;
      }
      return false;
    });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// A session of the API kind (keep-alive, availability check) over header-only messages.
class TestSession final : public Session {
 public:
  TestSession(std::shared_ptr<const Clock> clock, Journal& journal)
      : Session(std::make_shared<HeaderDecoder>(), std::move(clock)), journal_(journal) {}

  using Session::IssueTaskId;
  using Session::Lock;

  // Sends a header-only request; the answer (or none) is journalled as "<name>:<id>|none".
  std::int64_t Request(std::int16_t cmd, const std::string& name) {
    const std::int64_t id = IssueTaskId();
    // The callback holds nothing of the session: it may run while the session is destroyed.
    Send<HeaderResponse>(std::make_shared<HeaderRequest>(cmd, id),
                         [&journal = journal_, testThread = testThread_, name](Answer answer) {
                           const bool onDispatcher = std::this_thread::get_id() != testThread;
                           journal.Add(name + ":" +
                                       (answer ? std::to_string(answer->Timestamp()) : "none") +
                                       (onDispatcher ? "@dispatcher" : ""));
                         });
    return id;
  }

  std::atomic<int> keepAlives{0};
  std::atomic<int> notifications{0};
  std::atomic<bool> throwOnNotification{false};

 protected:
  void OnDisconnectedInternal() override { journal_.Add("internal"); }
  Callback GetNotificationCallback(const ResponsePtr& response) override {
    if (throwOnNotification) throw std::runtime_error("broken notification");
    (void)response;
    ++notifications;
    return nullptr;
  }
  RequestPtr IssueKeepAliveRequest() override {
    ++keepAlives;
    return std::make_shared<HeaderRequest>(kCheckAlive, IssueTaskId());
  }
  bool IsServerAvailabilityCheckEnabled() const override { return true; }

 private:
  Journal& journal_;
  std::thread::id testThread_ = std::this_thread::get_id();
};

class SessionTestBase : public ::testing::Test {
 protected:
  explicit SessionTestBase(std::chrono::milliseconds heartbeat) : server_(Options(heartbeat)) {}

  static Zuq::DevServer::ServerOptions Options(std::chrono::milliseconds heartbeat) {
    Zuq::DevServer::ServerOptions options;
    options.record = true;  // the tests read what the server saw
    options.tick = 0ms;
    options.api_heartbeat = heartbeat;
    return options;
  }

  std::shared_ptr<TestSession> MakeSession() {
    auto made = Session::Make<TestSession>(clock_, journal_);
    made->OnDisconnected.Subscribe([this] { journal_.Add("OnDisconnected"); });
    return made;
  }

  // Connects and waits until the session is connected; journals "connected".
  void ConnectNow() {
    const std::size_t before = journal_.Entries().size();
    session_->Connect(server_.host(), server_.port(Role::Api),
                      [this](bool ok) { journal_.Add(ok ? "connected" : "not connected"); });
    ASSERT_TRUE(journal_.WaitForCount(before + 1));
    ASSERT_EQ(session_->SessionState(), Session::State::Connected);
  }

  // Advances the steady clock and polls once, as the client does each frame.
  void AdvanceAndPoll(std::chrono::milliseconds by) {
    clock_->Advance(by);
    session_->Polling();
  }

  // Waits (real time, bounded) until the session has handled `count` notifications.
  void WaitForNotifications(int count) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (session_->notifications < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    ASSERT_GE(session_->notifications, count);
    // The dispatch that counted it holds the lock until it is done with the arrival.
    auto done = session_->Lock.GetScopedLock();
  }

  // Waits until the server has received the `count`-th keep-alive and its answer was handled.
  void WaitForKeepAliveAnswers(int count) {
    ASSERT_TRUE(server_.recorder().WaitForRequest(Role::Api, kCheckAlive, kWait, count - 1));
    WaitForNotifications(count);
  }

  Zuq::DevServer::VenueServer server_;
  std::shared_ptr<Zuq::Comm::FakeClock> clock_ = std::make_shared<Zuq::Comm::FakeClock>();
  Journal journal_;
  std::shared_ptr<TestSession> session_ = MakeSession();
};

// A server that answers and otherwise stays silent.
class SessionTest : public SessionTestBase {
 protected:
  SessionTest() : SessionTestBase(0ms) {}
};

// A raw loopback peer that the test drives byte by byte: it talks exactly when told to.
class RawServerSessionTest : public ::testing::Test {
 protected:
  std::shared_ptr<TestSession> MakeSession() {
    auto made = Session::Make<TestSession>(clock_, journal_);
    made->OnDisconnected.Subscribe([this] { journal_.Add("OnDisconnected"); });
    return made;
  }

  void ConnectNow() {
    const std::size_t before = journal_.Entries().size();
    session_->Connect(server_.Address(), server_.Port(),
                      [this](bool ok) { journal_.Add(ok ? "connected" : "not connected"); });
    ASSERT_TRUE(server_.Accept());
    ASSERT_TRUE(journal_.WaitForCount(before + 1));
    ASSERT_EQ(session_->SessionState(), Session::State::Connected);
  }

  // A push from the server: a header-only message under an id no request has.
  void Push(std::int16_t cmd) {
    const Zuq::Comm::IO::DummyPacketCipher cipher;
    const auto frame =
        Zuq::Comm::IO::Packet(HeaderResponse(cmd, 0, 0).ToByteString(), false).Encode(cipher);
    server_.Write(frame.ToByteString().ToArray());
  }

  // Advances the clock, has the server push something at the new time, then polls.
  void AdvanceHearAndPoll(std::chrono::milliseconds by) {
    clock_->Advance(by);
    const int before = session_->notifications;
    Push(0x7007);
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (session_->notifications <= before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    ASSERT_GT(session_->notifications, before);
    session_->Polling();
  }

  Zuq::Comm::Testing::LoopbackServer server_;
  std::shared_ptr<Zuq::Comm::FakeClock> clock_ = std::make_shared<Zuq::Comm::FakeClock>();
  Journal journal_;
  std::shared_ptr<TestSession> session_ = MakeSession();
};

TEST_F(SessionTest, FirstRequestCarriesIdOneAndItsAnswerIsMatched) {
  ConnectNow();
  EXPECT_EQ(session_->Request(kCheckAlive, "first"), 1);
  ASSERT_TRUE(journal_.WaitFor("first:1@dispatcher"));
  auto seen = server_.recorder().Requests(Role::Api, kCheckAlive);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].id, 1);

  // A connect while connected answers true without a new socket.
  session_->Connect(server_.host(), server_.port(Role::Api),
                    [this](bool ok) { journal_.Add(ok ? "again" : "not again"); });
  ASSERT_TRUE(journal_.WaitFor("again"));
  EXPECT_EQ(server_.stats().connections_accepted, 1u);

  // Ids keep rising across a reconnection.
  session_->Disconnect([this] { journal_.Add("disconnected"); });
  ASSERT_TRUE(journal_.WaitFor("disconnected"));
  ConnectNow();
  EXPECT_EQ(session_->Request(kCheckAlive, "second"), 2);
  ASSERT_TRUE(journal_.WaitFor("second:2@dispatcher"));
}

// The ids of the process's threads.
std::set<long> Threads() {
  std::set<long> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(std::stol(entry.path().filename().string()));
  }
  return ids;
}

// Threads in `now` that `before` did not have (threads of earlier tests may still be ending, so
// only new ones count).
std::size_t Started(const std::set<long>& before, const std::set<long>& now) {
  std::size_t count = 0;
  for (long id : now) count += before.contains(id) ? 0 : 1;
  return count;
}

// Starts the process-wide reaper of threads that end themselves (it starts on first use), so that
// it cannot show up in the middle of a count: a thread hands itself over and reports when done.
void StartTheReaper() {
  auto self = std::make_shared<std::thread>();
  std::promise<void> made;
  std::promise<void> handedOver;
  auto done = handedOver.get_future();
  *self =
      std::thread([self, made = made.get_future(), handedOver = std::move(handedOver)]() mutable {
        made.wait();
        Zuq::Comm::JoinOrReap(*self);
        handedOver.set_value();
      });
  made.set_value();
  done.wait();
}

// Polled, the session has no dispatcher thread: a connection adds only its own two (the socket's
// and the pump's), and what it reports (the connect, an answer) is handled on the polling thread.
TEST_F(SessionTest, APolledSessionStartsNoDispatcherAndCompletesWhenPolled) {
  StartTheReaper();
  const std::set<long> threaded = Threads();
  session_->UsePolling(true);
  EXPECT_TRUE(session_->UsePolling());
  const std::set<long> before = Threads();
  EXPECT_EQ(Started(threaded, before), 0u);

  session_->Connect(server_.host(), server_.port(Role::Api),
                    [this](bool ok) { journal_.Add(ok ? "connected" : "not connected"); });
  const auto pollUntil = [&](const std::string& entry) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < deadline) {
      session_->Polling();
      for (const auto& e : journal_.Entries()) {
        if (e == entry) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  };
  ASSERT_TRUE(pollUntil("connected"));
  constexpr std::size_t kConnectionThreads = 2;  // the socket's I/O and the pump
  EXPECT_EQ(Started(before, Threads()), kConnectionThreads);
  EXPECT_THROW(session_->UsePolling(false), std::logic_error);  // not while connected

  const std::int64_t id = session_->Request(kCheckAlive, "polled");
  ASSERT_TRUE(pollUntil("polled:" + std::to_string(id)));  // not "@dispatcher": the poller's
  EXPECT_EQ(Started(before, Threads()), kConnectionThreads);

  session_->Disconnect([this] { journal_.Add("disconnected"); });
  ASSERT_TRUE(pollUntil("disconnected"));
  session_->UsePolling(false);
  ConnectNow();  // threaded again: the dispatcher reports without being polled
}

TEST_F(SessionTest, ConnectsToAnAddressByItsTextForm) {
  const auto address = Zuq::Comm::IPAddress::Parse(server_.host());
  ASSERT_TRUE(address);
  EXPECT_EQ(address->ToString(), "127.0.0.1");
  EXPECT_EQ(Zuq::Comm::IPAddress::Parse("::1")->ToString(), "::1");
  EXPECT_FALSE(Zuq::Comm::IPAddress::Parse("localhost"));
  session_->Connect(*address, server_.port(Role::Api),
                    [this](bool ok) { journal_.Add(ok ? "connected" : "not connected"); });
  ASSERT_TRUE(journal_.WaitFor("connected"));
  EXPECT_EQ(session_->SessionState(), Session::State::Connected);
  ASSERT_TRUE(
      server_.recorder().WaitForEvent(Role::Api, Zuq::DevServer::EventKind::Connected, kWait));
  EXPECT_EQ(server_.recorder().All().front().note.rfind("127.0.0.1:", 0), 0u);
}

TEST_F(SessionTest, SendWhileNotConnectedAnswersNothingOnTheDispatcherAfterSendReturned) {
  {
    auto scope = session_->Lock.GetScopedLock();  // the dispatcher cannot answer before we return
    session_->Request(kCheckAlive, "idle");
    journal_.Add("returned");
  }
  ASSERT_TRUE(journal_.WaitForCount(2));
  EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"returned", "idle:none@dispatcher"}));

  {
    auto scope = session_->Lock.GetScopedLock();
    session_->Connect(server_.host(), server_.port(Role::Api), nullptr);
    session_->Request(kCheckAlive, "connecting");  // fails at once: nothing waits for the socket
  }
  ASSERT_TRUE(journal_.WaitFor("connecting:none@dispatcher"));
  EXPECT_TRUE(server_.recorder().Requests(Role::Api, kCheckAlive).empty());
}

TEST_F(SessionTest, DisconnectWhileConnectingThenTheAttemptSucceeds) {
  {
    auto scope = session_->Lock.GetScopedLock();
    session_->Connect(server_.host(), server_.port(Role::Api),
                      [this](bool ok) { journal_.Add(ok ? "connect:true" : "connect:false"); });
    session_->Disconnect([this] { journal_.Add("disconnect done"); });
  }
  ASSERT_TRUE(journal_.WaitFor("disconnect done"));
  EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"connect:true", "internal",
                                                          "OnDisconnected", "disconnect done"}));
  EXPECT_EQ(session_->SessionState(), Session::State::Idle);
}

TEST_F(SessionTest, DisconnectWhileConnectingThenTheAttemptFails) {
  std::uint16_t closedPort = 0;
  {
    Zuq::DevServer::VenueServer gone(Options(0ms));
    closedPort = gone.port(Role::Api);
  }
  {
    auto scope = session_->Lock.GetScopedLock();
    session_->Connect("127.0.0.1", closedPort,
                      [this](bool ok) { journal_.Add(ok ? "connect:true" : "connect:false"); });
    session_->Disconnect([this] { journal_.Add("disconnect done"); });
  }
  ASSERT_TRUE(journal_.WaitFor("disconnect done"));
  EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"connect:false", "disconnect done"}));

  // Nothing stays pending for the next connection.
  ConnectNow();
  EXPECT_EQ(journal_.Entries(),
            (std::vector<std::string>{"connect:false", "disconnect done", "connected"}));
}

TEST_F(SessionTest, ServerCloseCancelsPendingRequestsInSendOrderBeforeOnDisconnected) {
  server_.Script(Role::Api, kCloses, Reply{.fault = Fault::Close});
  ConnectNow();
  session_->Request(kNeverAnswered, "a");
  session_->Request(kCloses, "b");
  ASSERT_TRUE(journal_.WaitFor("OnDisconnected"));
  EXPECT_EQ(journal_.Entries(),
            (std::vector<std::string>{"connected", "internal", "a:none@dispatcher",
                                      "b:none@dispatcher", "OnDisconnected"}));
}

TEST_F(RawServerSessionTest, KeepAliveGoesOutAfterTwentyFiveSecondsWithoutASend) {
  ConnectNow();
  // The server talks every 5 s, so the session never falls silent: only the send rule applies.
  for (int second = 5; second < 25; second += 5) {
    AdvanceHearAndPoll(5s);
    ASSERT_EQ(session_->keepAlives, 0) << "at " << second << " s";
  }
  AdvanceHearAndPoll(5s);
  EXPECT_EQ(session_->keepAlives, 1);
  // CheckAlive (90 00) with request id 1, framed twice: VLong(-13), VLong(10), the 10 header
  // bytes, their checksum, the inner frame's checksum.
  const std::vector<std::uint8_t> expected = {0xCC, 0x8A, 0x90, 0x00, 0x01, 0x00, 0x00, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0x6E, 0x00, 0x76, 0x00};
  EXPECT_EQ(server_.Read(expected.size()), expected);
}

TEST_F(RawServerSessionTest, ErrorInTheDispatcherFailsPendingWorkAndTheSessionLivesOn) {
  ConnectNow();
  session_->Request(kNeverAnswered, "pending");
  session_->throwOnNotification = true;  // the next push raises inside the dispatch
  Push(0x7007);
  ASSERT_TRUE(journal_.WaitFor("OnDisconnected"));
  EXPECT_EQ(journal_.Entries(),
            (std::vector<std::string>{"connected", "internal", "pending:none@dispatcher",
                                      "OnDisconnected"}));
  EXPECT_EQ(session_->SessionState(), Session::State::Idle);
  EXPECT_TRUE(server_.ReadToEnd().size() > 0u);  // the request, then the connection was dropped

  session_->throwOnNotification = false;
  ConnectNow();
  EXPECT_EQ(session_->Request(kCheckAlive, "after"), 2);
  EXPECT_EQ(server_.Read(16).size(), 16u);
}

TEST_F(SessionTest, SilentServerIsHungUpOnTwentySecondsAfterTheLastArrival) {
  server_.Script(Role::Api, kCheckAlive, Reply{.fault = Fault::NoAnswer, .times = 0});
  ConnectNow();
  AdvanceAndPoll(10s);  // a keep-alive goes out on the silence, and stays unanswered
  ASSERT_TRUE(server_.recorder().WaitForRequest(Role::Api, kCheckAlive, kWait));
  AdvanceAndPoll(9999ms);
  EXPECT_EQ(session_->SessionState(), Session::State::Connected);
  EXPECT_EQ(session_->keepAlives, 1);
  AdvanceAndPoll(1ms);
  ASSERT_TRUE(journal_.WaitFor("OnDisconnected"));
  EXPECT_EQ(session_->SessionState(), Session::State::Idle);
}

TEST_F(SessionTest, ServerThatOnlyAnswersKeepAlivesKeepsAnIdleSessionUp) {
  ConnectNow();
  for (int second = 1; second <= 120; ++second) {
    const int sent = session_->keepAlives;
    AdvanceAndPoll(1s);
    if (session_->keepAlives > sent) WaitForKeepAliveAnswers(session_->keepAlives);
    ASSERT_EQ(session_->SessionState(), Session::State::Connected) << "at " << second << " s";
  }
  EXPECT_EQ(session_->keepAlives, 12);  // one after each 10 s of silence
  EXPECT_EQ(journal_.Entries(), std::vector<std::string>{"connected"});
}

TEST_F(SessionTest, TwoOverdueRequestsFailOnTwoConsecutivePolls) {
  ConnectNow();
  session_->Request(kNeverAnswered, "a");
  AdvanceAndPoll(1s);
  session_->Request(kNeverAnswered, "b");
  AdvanceAndPoll(9s);  // 10 s of silence: a keep-alive, answered
  WaitForKeepAliveAnswers(1);
  AdvanceAndPoll(11s);  // 21 s: both are overdue, the older one fails, on the polling thread
  EXPECT_EQ(journal_.Entries().back(), "a:none");
  session_->Polling();
  EXPECT_EQ(journal_.Entries().back(), "b:none");
  session_->Polling();
  EXPECT_EQ(journal_.Entries().size(), 3u);
  EXPECT_EQ(session_->SessionState(), Session::State::Connected);
}

// Over TLS: the session names the host to the adapter and checks the chain with its validator.
TEST(SessionTlsTest, ConnectsThroughTheAdapterAndRefusesALeafForAnotherName) {
  const auto pki = Zuq::Comm::Testing::TestPki::Make();
  Zuq::Comm::CertificateSet trusted;
  trusted.Add(pki.ca.certificate);
  const auto framedPush = [] {
    const Zuq::Comm::IO::DummyPacketCipher cipher;
    const auto bytes = Zuq::Comm::IO::Packet(HeaderResponse(0x7007, 0, 0).ToByteString(), false)
                           .Encode(cipher)
                           .ToByteString()
                           .ToArray();
    return std::string(bytes.begin(), bytes.end());
  };
  struct Case {
    const char* name;
    Zuq::Comm::Testing::Identity leaf;
    bool connects;
  };
  const Case cases[] = {
      {"leaf for localhost", pki.leaf, true},
      {"leaf for another name",
       Zuq::Comm::Testing::Issue(
           Zuq::Comm::Testing::CertificateRequest("elsewhere").Names("DNS:elsewhere.invalid"),
           &pki.intermediate),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Zuq::Comm::Testing::TlsTestServer server(
        {c.leaf, {pki.intermediate.certificate}, framedPush()});
    auto clock = std::make_shared<Zuq::Comm::FakeClock>();
    Journal journal;
    auto session = Session::Make<TestSession>(clock, journal);
    session->UseSSL(true);
    session->Validator(std::make_shared<Zuq::Comm::ChainCertificateValidator>(trusted));
    session->Connect("localhost", server.Port(),
                     [&journal](bool ok) { journal.Add(ok ? "connected" : "not connected"); });
    ASSERT_TRUE(journal.WaitForCount(1));
    EXPECT_EQ(journal.Entries()[0], c.connects ? "connected" : "not connected");
    auto seen = server.WaitForHandshake();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->serverName, "localhost");
    if (c.connects) {
      const auto deadline = std::chrono::steady_clock::now() + kWait;
      while (session->notifications < 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      EXPECT_EQ(session->notifications, 1);  // the greeting, decrypted and decoded
    }
    session->Stop();
  }
}

TEST_F(SessionTest, TimeoutIsInWholeSecondsThatFitItsTickCount) {
  EXPECT_EQ(session_->Timeout(), Session::TimeoutDefault);
  session_->Timeout(214);
  EXPECT_EQ(session_->Timeout(), 214);
  EXPECT_THROW(session_->Timeout(215), std::out_of_range);
  EXPECT_THROW(session_->Timeout(-1), std::out_of_range);
  EXPECT_EQ(session_->Timeout(), 214);
}

TEST_F(SessionTest, StopCompletesPendingWorkAndEndsEveryThreadOfTheSession) {
  const auto threadCount = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator());
  };
  const auto settlesAt = [&](long expected) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (threadCount() > expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    return threadCount();
  };

  const auto round = [&](const std::string& name) {
    ConnectNow();
    session_->Request(kNeverAnswered, name);
    session_->Stop();
    EXPECT_EQ(session_->SessionState(), Session::State::Idle);
    session_->Request(kCheckAlive, name + " after stop");  // a stopped session answers at once
    session_.reset();
    session_ = MakeSession();
  };

  round("first");
  EXPECT_EQ(journal_.Entries(),
            (std::vector<std::string>{"connected", "internal", "first:none", "OnDisconnected",
                                      "first after stop:none"}));
  const long baseline = settlesAt(threadCount());
  for (int i = 0; i < 4; ++i) round("again");
  // Nothing is left behind per session; at most the process-wide reaper of ended threads, which
  // starts on first use, has joined in.
  EXPECT_LE(settlesAt(baseline + 1), baseline + 1);
}

}  // namespace
}  // namespace ZuqgNetworkClient
