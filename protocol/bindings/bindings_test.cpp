#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/packet.h"
#include "comm/testing/loopback_server.h"
#include "protocol/bindings/api_binding.h"
#include "protocol/bindings/testing.h"
#include "protocol/testing.h"

namespace Zuqg::Protocol::Bindings {
namespace {

using Protocol::Testing::FromHex;
using Protocol::Testing::ToHex;
using Testing::Events;
using Testing::Framed;
using Zuq::Comm::IO::ByteString;
using Zuq::Comm::IO::DummyPacketCipher;
using Zuq::Comm::IO::Packet;
using Zuq::Comm::IO::PacketReader;
using Zuq::Comm::Testing::LoopbackServer;

// Things seen on the dispatcher thread, awaited by the test with a bound.

// The packet bodies among the bytes the server read.
std::vector<std::string> Bodies(const std::vector<std::uint8_t>& wire) {
  PacketReader reader;
  std::vector<std::string> bodies;
  if (auto packets = reader.Pickup(ByteString(wire))) {
    for (const Packet& packet : *packets) {
      bodies.push_back(ToHex(packet.Decode(DummyPacketCipher())->Body()));
    }
  }
  return bodies;
}

std::size_t FramedSize(const ByteString& body) {
  return Framed(body).size();
}

struct ApiFixture : ::testing::Test {
  Events events;
  LoopbackServer server;
  Api::API api;

  void Connect() {
    api.Connect(
        server.Address(), server.Port(), [this] { events.Add("connected"); },
        [this] { events.Add("disconnected"); });
    ASSERT_TRUE(server.Accept());
  }
};

constexpr const char* kAreaListTs1 = "02 00 01 00 00 00 00 00 00 00";
constexpr const char* kAreaListTs2 = "02 00 02 00 00 00 00 00 00 00";

TEST_F(ApiFixture, RequestsCarryTheCounterAcrossReconnections) {
  EXPECT_EQ(api.State(), SocketState::Disconnected);
  // Before the first connection an operation is a no-op: it does not even count.
  api.GetAreaList([](auto&&) {}, [](auto&&) {});
  Connect();
  ASSERT_EQ(events.WaitFor(1).back(), "connected");
  EXPECT_EQ(api.State(), SocketState::Connected);
  api.GetAreaList([](auto&&) {}, [](auto&&) {});
  EXPECT_EQ(Bodies(server.Read(FramedSize(FromHex(kAreaListTs1)))),
            std::vector<std::string>{kAreaListTs1});

  api.Disconnect();
  ASSERT_EQ(events.WaitFor(2).back(), "disconnected");
  EXPECT_EQ(api.State(), SocketState::Disconnected);
  server.Close();

  Connect();
  ASSERT_EQ(events.WaitFor(3).back(), "connected");
  api.GetAreaList([](auto&&) {}, [](auto&&) {});
  EXPECT_EQ(Bodies(server.Read(FramedSize(FromHex(kAreaListTs2)))),
            std::vector<std::string>{kAreaListTs2});
}

TEST_F(ApiFixture, RepliesGoToTheCallbacksLastStoredForTheirClass) {
  Connect();
  ASSERT_EQ(events.WaitFor(1).back(), "connected");
  api.GetFolloweeList(
      1, [&](auto&&) { events.Add("first"); }, [&](auto&&) { events.Add("!"); });
  api.GetFolloweeList(
      2, [&](const auto& r) { events.Add("second " + std::to_string(r->Timestamp())); },
      [&](const auto& r) { events.Add("error " + std::to_string(r->ResultStatus())); });
  // Id D100, timestamps 1 and 2, then the page.
  EXPECT_EQ(
      Bodies(server.Read(2 * FramedSize(FromHex("00 D1 01 00 00 00 00 00 00 00 01 00 00 00")))),
      (std::vector<std::string>{"00 D1 01 00 00 00 00 00 00 00 01 00 00 00",
                                "00 D1 02 00 00 00 00 00 00 00 02 00 00 00"}));

  Api::GetFolloweeListResponse reply;
  reply.Timestamp(1);
  server.Write(Framed(reply.ToByteString()));
  reply.Timestamp(2);
  server.Write(Framed(reply.ToByteString()));
  // A push nobody asked for is dropped (it arrives before the error reply awaited below).
  Api::GiftReceivedResponse gift;
  server.Write(Framed(gift.ToByteString()));
  Api::GetFolloweeListErrorResponse refused;
  refused.Timestamp(2);
  refused.ResultStatus(9);
  server.Write(Framed(refused.ToByteString()));
  events.WaitFor(4);
  // Once its setter ran, the push arrives.
  api.SetGiftReceivedCallback([&](auto&&) { events.Add("gift"); });
  server.Write(Framed(gift.ToByteString()));
  EXPECT_EQ(events.WaitFor(5),
            (std::vector<std::string>{"connected", "second 1", "second 2", "error 9", "gift"}));
}

TEST_F(ApiFixture, ServerCloseEndsTheConnectionAndLaterOperationsDoNothing) {
  Connect();
  ASSERT_EQ(events.WaitFor(1).back(), "connected");
  server.Close();
  ASSERT_EQ(events.WaitFor(2).back(), "disconnected");
  EXPECT_EQ(api.State(), SocketState::Disconnected);
  bool called = false;
  api.GetAreaList([&](auto&&) { called = true; }, [&](auto&&) { called = true; });
  api.Disconnect();  // not connected: ignored

  // The counter did not move: the next connection's first request still carries 1.
  Connect();
  ASSERT_EQ(events.WaitFor(3).back(), "connected");
  api.GetAreaList([](auto&&) {}, [](auto&&) {});
  EXPECT_EQ(Bodies(server.Read(FramedSize(FromHex(kAreaListTs1)))),
            std::vector<std::string>{kAreaListTs1});
  EXPECT_FALSE(called);
}

TEST(ApiPolling, CallbacksRunOnlyInsidePollingAndDisconnectEndsDisconnected) {
  std::vector<std::string> seen;
  LoopbackServer server;
  Api::API api;
  api.UsePolling(true);
  api.Connect(
      server.Address(), server.Port(), [&] { seen.push_back("connected"); },
      [&] { seen.push_back("disconnected"); });
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(api.State(), SocketState::Connecting);
  // Polling mode has no thread of its own: poll until the notice is in (five seconds at most).
  const auto pollUntil = [&](SocketState state) {
    for (int i = 0; i < 500 && api.State() != state; ++i) {
      api.Polling();
      if (api.State() != state) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return api.State();
  };
  ASSERT_EQ(pollUntil(SocketState::Connected), SocketState::Connected);
  // Whether or not the server's close was seen before it, Disconnect ends in Disconnected with
  // one notice: a notice it dispatches first leaves nothing to stop.
  server.Close();
  api.Disconnect();
  EXPECT_EQ(pollUntil(SocketState::Disconnected), SocketState::Disconnected);
  EXPECT_EQ(seen, (std::vector<std::string>{"connected", "disconnected"}));
}

}  // namespace
}  // namespace Zuqg::Protocol::Bindings
