/*
 * Runs the pump over a real loopback connection and checks both ends: the bytes the server reads,
 * and the events a Probe records in the session's place. Pumped sets up the pump, its socket and
 * the holder they share. Tests with a server accept the connection and wait for "Connected" before
 * they send anything, since the pump works on its own thread. Tests that end the connection join
 * the pump before comparing the complete list of events.
 */
#include "comm/message_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "comm/testing/log_capture.h"
#include "comm/testing/loopback_server.h"
#include "comm/testing/probe.h"
#include "comm/testing/test_decoder.h"

namespace Zuq::Comm {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Testing::LoopbackServer;
using Testing::Probe;

// A pump on a socket to a loopback server, as a session sets them up.
struct Pumped {
  std::shared_ptr<Probe> dispatcher = std::make_shared<Probe>();
  std::shared_ptr<TcpHolder> holder = std::make_shared<TcpHolder>();
  ActorHandle pump;
  std::shared_ptr<Tcp> tcp;

  explicit Pumped(std::uint16_t port) {
    // The pump comes first, because the socket is created with a reference to the actor it reports
    // to.
    pump = ActorSystem::ActorOf(std::make_shared<MessageHandler>(
        holder, dispatcher, std::make_shared<Testing::TestDecoder>()));
    tcp = Tcp::Create(pump.Ref());
    // Stored before Start: a connect that fails quickly makes the pump clear the holder, and
    // storing afterwards would put the dead socket back.
    holder->V(Some(tcp));
    tcp->Start("127.0.0.1", port);
  }
  ~Pumped() {
    // The socket stops first, while the pump can still take its last events. Either may have
    // stopped already during the test.
    tcp->Stop();
    pump.Stop();
  }
};

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(MessageHandlerTest, ARequestGoesOutDoubleFramed) {
  LoopbackServer server;
  Pumped p(server.Port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(p.dispatcher->WaitFor("Connected"));
  p.pump->Tell(std::make_shared<Testing::TestRequest>(0x0102, 5));
  // The body is the 10 bytes from the third on: 02 01 is command id 0x0102 in little-endian order,
  // and 05 with seven zeros is timestamp 5. The other six bytes are the two layers of framing.
  EXPECT_EQ(server.Read(16),
            (std::vector<std::uint8_t>{0xCC, 0x8A, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0xF7, 0xFF, 0x77, 0x00}));
}

TEST(MessageHandlerTest, ARequestThatCannotBeWrittenFailsAloneAndTheConnectionStays) {
  struct Unwritable : Testing::TestRequest {
    using TestRequest::TestRequest;
    // OnRequest calls this before it frames or sends anything, so the failure leaves no partial
    // bytes on the connection.
    IO::ByteString ToByteString() const override { throw GeneralError("Array size too short"); }
  };
  Testing::LogCapture log;
  LoopbackServer server;
  Pumped p(server.Port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(p.dispatcher->WaitFor("Connected"));
  p.pump->Tell(std::make_shared<Unwritable>(0x0101, 4));
  p.pump->Tell(std::make_shared<Testing::TestRequest>(0x0102, 5));
  // These are the first bytes the server reads, and they belong to the second request: nothing of
  // the first was sent.
  EXPECT_EQ(server.Read(16),
            (std::vector<std::uint8_t>{0xCC, 0x8A, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0xF7, 0xFF, 0x77, 0x00}));
  EXPECT_EQ(log.Count("Array size too short"), 1);
  EXPECT_THAT(p.dispatcher->Events(), ElementsAre("Connected"));
}

TEST(MessageHandlerTest, FramesInAnySplitArriveDecodedAndInOrder) {
  LoopbackServer server;
  Pumped p(server.Port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(p.dispatcher->WaitFor("Connected"));

  // Two responses in one write, an unknown command id between them skipped.
  server.Write(Concat({Testing::ResponseFrame(0x0102, 1), Testing::ResponseFrame(0x7001, 9),
                       Testing::ResponseFrame(0x0103, 2)}));
  // One response in three writes 10 ms apart.
  std::vector<std::uint8_t> third = Testing::ResponseFrame(0x0104, 3);
  // The cuts fall after byte 1 and byte 7, so the reassembler has to keep an unfinished frame from
  // one call to the next.
  server.Write({third.begin(), third.begin() + 1});
  std::this_thread::sleep_for(10ms);
  server.Write({third.begin() + 1, third.begin() + 7});
  std::this_thread::sleep_for(10ms);
  server.Write({third.begin() + 7, third.end()});

  // Responses come in stream order, so once the last one is here the earlier ones are too. The ids
  // print in decimal: 0x0104 is 260.
  ASSERT_TRUE(p.dispatcher->WaitFor("response 260 3"));
  EXPECT_THAT(p.dispatcher->Events(),
              ElementsAre("Connected", "response 258 1", "response 259 2", "response 260 3"));
}

TEST(MessageHandlerTest, TheSessionSeesOneDisconnectedAndNeverClosed) {
  LoopbackServer server;
  Pumped p(server.Port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(p.dispatcher->WaitFor("Connected"));
  server.Close();
  ASSERT_TRUE(p.dispatcher->WaitFor("Disconnected"));
  // Returns only because the pump stops itself on `Closed`; if it did not, the test would hang
  // here.
  p.pump.Join();  // the pump ends by itself
  EXPECT_THAT(p.dispatcher->Events(), ElementsAre("Connected", "Disconnected"));
  // On `Disconnected` the pump replaced the dropped socket with an empty option.
  EXPECT_TRUE(p.holder->V().IsEmpty());
  // A request after the disconnection goes nowhere.
  p.pump->Tell(std::make_shared<Testing::TestRequest>(0x0102, 6));
  EXPECT_THAT(p.dispatcher->Events(), ElementsAre("Connected", "Disconnected"));
}

// Stopped from the session's side, the socket tells `Disconnected` and then `Closed`: the pump
// takes both, whatever its thread has reached, so no "Ignore posting:" warning follows a clean
// close. Repeated, because the old fault showed only when the pump's thread ran in between.
TEST(MessageHandlerTest, AStopFromTheSessionLeavesNoWarning) {
  Testing::LogCapture log;
  LoopbackServer server;
  for (int i = 0; i < 20; ++i) {
    Pumped p(server.Port());
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(p.dispatcher->WaitFor("Connected"));
    p.tcp->Stop();
    // Waits until the pump has handled `Closed`, so the events compared next are final.
    p.pump.Join();
    EXPECT_THAT(p.dispatcher->Events(), ElementsAre("Connected", "Disconnected"));
    server.Close();
  }
  // The capture lives outside the loop, so this covers all 20 rounds, including the repeated stops
  // in each Pumped destructor.
  EXPECT_EQ(log.Count("Ignore posting:"), 0) << log.Text();
}

TEST(MessageHandlerTest, ARefusedConnectGivesErrorThenDisconnected) {
  // Nothing listens on this port, so the connect fails and "Connected" never appears.
  Pumped p(Testing::ClosedPort());
  ASSERT_TRUE(p.dispatcher->WaitFor("Disconnected"));
  p.pump.Join();
  EXPECT_THAT(p.dispatcher->Events(), ElementsAre("Error", "Disconnected"));
}

TEST(MessageHandlerTest, ABrokenStreamIsLoggedOnceAndDropsTheConnection) {
  struct Case {
    const char* name;
    // Sent right behind a good frame, in the same write.
    std::vector<std::uint8_t> bad;
    // Text that must appear in the log exactly once.
    const char* error;
  };
  std::vector<std::uint8_t> badChecksum = Testing::ResponseFrame(0x0105, 4);
  // One flipped bit in the last byte leaves the frame's length as it was, so the frame still
  // arrives complete and fails on its checksum.
  badChecksum.back() ^= 0x01;
  const Case cases[] = {
      {"outer checksum", badChecksum, "Packet CRC unmatched"},
      {"over-long length", {0x09, 0xCE}, "Invalid Packet Length:Too Long => 5001"},
      {"failing decoder", Testing::ResponseFrame(Testing::TestDecoder::kFailingCmdId, 4),
       Testing::TestDecoder::kFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so the count below does not include earlier cases.
    Testing::LogCapture log;
    LoopbackServer server;
    Pumped p(server.Port());
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(p.dispatcher->WaitFor("Connected"));
    // The frame before the fault still arrives; the one after it does not.
    server.Write(Concat({Testing::ResponseFrame(0x0102, 1), c.bad}));
    // This frame may arrive together with the fault or after it. In the first case Pickup does not
    // get past the fault; in the second its broken flag returns early, without logging again.
    server.Write(Testing::ResponseFrame(0x0103, 2));
    auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(p.dispatcher->WaitFor("Disconnected", 1s));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
    p.pump.Join();
    EXPECT_THAT(p.dispatcher->Events(), ElementsAre("Connected", "response 258 1", "Disconnected"));
    EXPECT_EQ(log.Count(c.error), 1) << c.error;
  }
}

}  // namespace
}  // namespace Zuq::Comm
