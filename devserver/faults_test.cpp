// Scripted answers and misbehaving connections: what the client's failure paths are tested
// against. Silence is shown by a later answer arriving first, never by waiting out a time.
#include <gtest/gtest.h>

#include "devserver/test_support.h"

namespace Zuq::DevServer {
namespace {

using namespace testing;

// Checks that the venue server misbehaves on demand. A test scripts the answer for a role and
// command, or sets faults for a role's new connections, then sends raw requests and looks at what
// comes back and in which order. The fixture gives each test its own server and one greeted API
// user, 11; tests that spoil that connection or need a fresh one use user 12. A script has to be
// in place before the request it is meant for is sent.
constexpr std::int16_t kGetVersion = 0x0007;
constexpr std::int16_t kCheckAlive = 0x0090;

class FaultsTest : public ::testing::Test {
 protected:
  FaultsTest() : a(Greeted(server, 11)) {}

  // The command id of the next message.
  std::int16_t NextCommand() {
    // No message gives -1, so a silent server fails the comparison instead of an empty result
    // being dereferenced.
    auto m = a.api->Receive(3s);
    if (!m) return -1;
    return ParseResponse(*m).command;
  }

  // Declared before a, because a is built from the running server; destruction goes the other way,
  // so the client is gone before its server.
  VenueServer server{TestOptions()};
  ApiUser a;
};

TEST_F(FaultsTest, NeverAnsweringLeavesTheNextRequestFirst) {
  server.Script(Role::Api, kGetVersion, Reply{.fault = Fault::NoAnswer});
  a.api->SendRequest(kGetVersion, 2);
  a.api->SendRequest(kCheckAlive, 3);
  EXPECT_EQ(NextCommand(), kCheckAlive);
  EXPECT_EQ(Call(*a.api, kGetVersion, 4).status, 0);  // the script answered one request only
}

TEST_F(FaultsTest, LateAndHeldAnswersArriveAfterLaterOnes) {
  server.Script(Role::Api, kGetVersion, Reply{.delay = 50ms});
  a.api->SendRequest(kGetVersion, 2);
  a.api->SendRequest(kCheckAlive, 3);
  EXPECT_EQ(NextCommand(), kCheckAlive);
  EXPECT_EQ(NextCommand(), kGetVersion);

  // A times of 0 sets no limit: all three requests below are held, where a default script would be
  // used up by the first.
  server.Script(Role::Api, kCheckAlive, Reply{.fault = Fault::Hold, .times = 0});
  for (std::int64_t id = 10; id < 13; ++id) a.api->SendRequest(kCheckAlive, id);
  // Requests are handled in the order sent, so the answer to 13 shows that 10, 11 and 12 have been
  // read and are held before ReleaseHeld runs.
  a.api->SendRequest(kGetVersion, 13);
  EXPECT_EQ(NextCommand(), kGetVersion);
  server.ReleaseHeld(/*reverse=*/true);
  for (std::int64_t id : {12, 11, 10}) {
    auto m = a.api->Receive(3s);
    ASSERT_TRUE(m);
    EXPECT_EQ(ParseResponse(*m).id, id);
  }
}

TEST_F(FaultsTest, WrongClassDuplicatesAndOverriddenBodies) {
  server.Script(Role::Api, kGetVersion, Reply{.command = 0x0002, .copies = 2});
  a.api->SendRequest(kGetVersion, 2);
  for (int i = 0; i < 2; ++i) {
    auto m = a.api->Receive(3s);
    ASSERT_TRUE(m);
    ResponseView r = ParseResponse(*m);
    EXPECT_EQ(r.command, 0x0002);
    EXPECT_EQ(r.id, 2);
  }
  server.Script(Role::Api, kGetVersion, Reply{.status = 0, .body = Bytes{1, 2, 3}, .times = 2});
  EXPECT_EQ(Call(*a.api, kGetVersion, 3).body, (Bytes{1, 2, 3}));
  EXPECT_EQ(Call(*a.api, kGetVersion, 4).body, (Bytes{1, 2, 3}));
  // The two uses went to calls 3 and 4, so call 5 gets the server's own body.
  EXPECT_EQ(Call(*a.api, kGetVersion, 5).body.size(), 24u);
  server.Script(Role::Api, kGetVersion, Reply{.fault = Fault::UnknownCommand});
  a.api->SendRequest(kGetVersion, 6);
  EXPECT_EQ(NextCommand(), 0x2000);
}

TEST_F(FaultsTest, MisframedAnswersAreWhatTheClientMustRefuse) {
  server.Script(Role::Api, kGetVersion, Reply{.fault = Fault::BadChecksum});
  a.api->SendRequest(kGetVersion, 2);
  EXPECT_THROW(a.api->Receive(3s), FrameError);

  ApiUser b = Greeted(server, 12);
  server.Script(Role::Api, kGetVersion, Reply{.fault = Fault::TooLong});
  b.api->SendRequest(kGetVersion, 2);
  // EXPECT_THROW does not look at the message, and the number in it tells this refusal from
  // another FrameError such as the checksum's.
  try {
    b.api->Receive(3s);
    ADD_FAILURE() << "an over-long frame was accepted";
  } catch (const FrameError& e) {
    EXPECT_NE(std::string(e.what()).find("5001"), std::string::npos);
  }
}

TEST_F(FaultsTest, ClosingInsteadOfOrAfterAnswering) {
  server.Script(Role::Api, kGetVersion, Reply{.fault = Fault::Close});
  a.api->SendRequest(kGetVersion, 2);
  EXPECT_TRUE(a.api->WaitClosed());

  ApiUser b = Greeted(server, 12);
  server.Script(Role::Api, kGetVersion, Reply{.fault = Fault::CloseAfterAnswer});
  EXPECT_EQ(Call(*b.api, kGetVersion, 2).status, 0);
  EXPECT_TRUE(b.api->WaitClosed());
}

TEST_F(FaultsTest, ConnectionFaultsApplyToNewConnectionsOfTheRole) {
  server.SetConnectionFaults(Role::Login, {.close_on_accept = true});
  RawClient refused(server.host(), server.port(Role::Login));
  EXPECT_TRUE(refused.WaitClosed());
  EXPECT_THROW(RawSignIn(server, TestAccount(12)), std::runtime_error);

  server.SetConnectionFaults(Role::Login, {});
  // The hello counts as answer 1 and the call below as answer 2, after which the server closes.
  server.SetConnectionFaults(Role::Api, {.close_after_replies = 2});
  auto api = RawApiSession(server, TestAccount(12));  // the hello is the first answer
  EXPECT_EQ(Call(*api, kCheckAlive, 2).status, 0);
  EXPECT_TRUE(api->WaitClosed());
}

TEST_F(FaultsTest, AServerThatStopsReadingAnswersOnceItReadsAgain) {
  // Reading stops after the hello, so request 2 waits in the socket until SetReading turns reading
  // on for user 12.
  server.SetConnectionFaults(Role::Api, {.stop_reading_after = 1});
  auto api = RawApiSession(server, TestAccount(12));
  api->SendRequest(kCheckAlive, 2);
  ASSERT_TRUE(server.SetReading(Role::Api, 12, true));
  auto m = api->Receive(3s);
  ASSERT_TRUE(m);
  EXPECT_EQ(ParseResponse(*m).id, 2);
  EXPECT_EQ(server.recorder().Requests(Role::Api, kCheckAlive).size(), 1u);

  // Stopped by the test: the client's writes pile up in the socket and nothing is answered.
  ASSERT_TRUE(server.SetReading(Role::Api, 11, false));
  // Eight such bodies make 32,000 bytes, and the thread that sends them also turns reading on
  // again, so the sends must return while the server is not reading.
  Bytes big(4000, 0);
  for (int i = 0; i < 8; ++i) a.api->SendRequest(kCheckAlive, 100 + i, big);
  ASSERT_TRUE(server.SetReading(Role::Api, 11, true));
  for (int i = 0; i < 8; ++i) {
    auto answer = a.api->Receive(3s);
    ASSERT_TRUE(answer) << i;
    EXPECT_EQ(ParseResponse(*answer).id, 100 + i);
  }
}

TEST_F(FaultsTest, RealtimeHelloCanBeRefusedOrLeftUnanswered) {
  RoomTicket ticket = RawEnterLobby(*a.api, 1, 2);
  server.Script(Role::Realtime, 1, Reply{.status = 9});
  RawClient rt(server.host(), ticket.port);
  rt.SendRequest(1, 1, ticket.token);
  auto refused = rt.Receive(3s);
  ASSERT_TRUE(refused);
  // Three leading bytes, the id in eight and the status in two: 13 bytes, with nothing after the
  // status.
  EXPECT_EQ(*refused, Cat({Bytes{3, 1, 0}, Le64(1), Le16(9)}));
  server.TickNow();  // a refused connection is not in the room

  server.Script(Role::Realtime, 1, Reply{.fault = Fault::NoAnswer});
  // The refused connection is still open and can try again: id 2 uses up the script and gets
  // silence, id 3 is answered.
  rt.SendRequest(1, 2, ticket.token);
  rt.SendRequest(1, 3, ticket.token);
  auto answered = rt.Receive(3s);
  ASSERT_TRUE(answered);
  Reader r(*answered);
  r.Raw(3);
  EXPECT_EQ(r.I64(), 3);
}

TEST_F(FaultsTest, TheRecorderSeesEveryRequestInOrderWithItsBody) {
  // Drops what the fixture's greeting recorded, so the count of 2 below covers this test's calls
  // alone.
  server.recorder().Clear();
  Writer chat;
  chat.I64(7).U8(1).Text("abc", 240);
  Call(*a.api, 0x7004, 21, chat.bytes());
  Call(*a.api, kCheckAlive, 22);
  auto all = server.recorder().Requests(Role::Api);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].command, 0x7004);
  EXPECT_EQ(all[0].id, 21);
  EXPECT_EQ(all[0].uid, 11);
  EXPECT_EQ(all[0].body, chat.bytes());
  EXPECT_LE(all[0].at, all[1].at);
}

}  // namespace
}  // namespace Zuq::DevServer
