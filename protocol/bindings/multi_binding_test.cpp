#include "protocol/bindings/multi_binding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "comm/packet.h"
#include "comm/testing/loopback_server.h"
#include "protocol/bindings/login_binding.h"
#include "protocol/bindings/testing.h"
#include "protocol/testing.h"

namespace Zuqg {
namespace {

using Protocol::Testing::FromHex;
using Protocol::Testing::ToHex;
using Zuq::Comm::IO::ByteString;
using Zuq::Comm::IO::DummyPacketCipher;
using Zuq::Comm::IO::Packet;
using Zuq::Comm::Testing::LoopbackServer;

using Protocol::Bindings::Testing::Events;

std::vector<std::uint8_t> Framed(std::string_view bodyHex) {
  return Protocol::Bindings::Testing::Framed(FromHex(bodyHex));
}

// A frame's parts, state byte first.
constexpr const char* kOrigin =  // (10, 20, 30), direction, state and so on 0, no extra data
    "00 00 20 41 00 00 A0 41 00 00 F0 41 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00";
std::string Ack(int id) {
  std::ostringstream out;
  out << "03 00 00 " << std::hex << (id < 16 ? "0" : "") << id << " 00 00 00 00 00 00 00";
  return out.str();
}

TEST(RtPacketProcessor, ActivatesOnHelloTicksAndReportsNearbyUsers) {
  Events events;
  LoopbackServer server;
  RtPacketProcessor rt;
  rt.OnServerStateChange([&](std::int16_t state) { events.Add("state " + std::to_string(state)); });
  rt.OnPosUpdate([&](std::int16_t frame, const std::vector<Protocol::Multi::UserPosition>& users) {
    std::ostringstream out;
    out << "pos " << frame;
    for (const auto& u : users) {
      out << " [" << u.Uid << " " << u.Position.X << " " << u.Position.Y << " " << u.Position.Z
          << " " << u.Direction << "]";
    }
    events.Add(out.str());
  });
  rt.Connect(
      server.Address(), server.Port(), [&] { events.Add("connected"); },
      [&] { events.Add("disconnected"); });
  ASSERT_TRUE(server.Accept());
  ASSERT_EQ(events.WaitFor(1).back(), "connected");

  rt.Tick();  // the link is not active yet: nothing leaves
  rt.Hello(std::vector<std::uint8_t>(16, 0x5A),
           [&](const auto& r) { events.Add("hello " + std::to_string(r->ResultStatus())); });
  rt.Idol([&](const auto& r) { events.Add("idol " + std::to_string(r->Timestamp())); });
  const auto helloBytes = Framed(
      "01 00 01 00 00 00 00 00 00 00 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A "
      "5A 5A 5A 5A 5A");
  const auto idolBytes = Framed("00 00 02 00 00 00 00 00 00 00");
  std::vector<std::uint8_t> expected = helloBytes;
  expected.insert(expected.end(), idolBytes.begin(), idolBytes.end());
  EXPECT_EQ(server.Read(expected.size()), expected);

  // A hello reply with status 0 in a frame of state 3 activates the link.
  server.Write(Framed("03 01 00 01 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(events.WaitFor(3), (std::vector<std::string>{"connected", "state 3", "hello 0"}));
  EXPECT_TRUE(rt.RtState());

  EXPECT_EQ(rt.SetMyPosition({1, 2, 3}, 4, 5, std::vector<std::uint8_t>(10, 0xAA)), 0);
  rt.Tick();
  const auto tick = Framed(
      "00 00 03 00 00 00 00 00 00 00 "                                // idle request, timestamp 3
      "00 00 80 3F 00 00 00 40 00 00 40 40 04 00 05 00 00 00 03 00 "  // position, 4, 5, 0, state 3
      "AA AA AA AA AA AA AA AA AA AA");
  EXPECT_EQ(server.Read(tick.size()), tick);
  EXPECT_EQ(tick.size() - 40, Framed("").size());  // 40 bytes inside the framing

  // Two users: uid, offsets (1, 0.5, -2) and (2, 1, 1) as halves, direction, state, extra data.
  const std::string users =
      " 02"
      " 11 00 00 00 00 00 00 00 00 3C 00 38 00 C0 07 00 00 00 00 00 00 00 00 00 00 00 00 00"
      " 22 00 00 00 00 00 00 00 00 40 00 3C 00 3C 08 00 00 00 00 00 00 00 00 00 00 00 00 00";
  server.Write(Framed(Ack(7) + " 2A 00 " + kOrigin + users));
  server.Write(Framed(Ack(5) + " 2B 00 " + kOrigin));          // an older acknowledgement: dropped
  server.Write(Framed(Ack(8) + " 2C 00 " + kOrigin));          // ends after the own position
  server.Write(Framed(Ack(9) + " 2D 00 " + kOrigin + " 00"));  // an empty list
  EXPECT_EQ(events.WaitFor(8),
            (std::vector<std::string>{"connected", "state 3", "hello 0", "idol 7",
                                      "pos 42 [17 11 20.5 28 7] [34 12 21 31 8]", "idol 8",
                                      "idol 9", "pos 45"}));
}

TEST(RtPacketProcessor, FramesBeforeActivationAndCutFramesChangeNothingElse) {
  Events events;
  LoopbackServer server;
  RtPacketProcessor rt;
  ZuqLog::WriteLog = [&](std::int32_t level, std::string_view) {
    events.Add("log " + std::to_string(level));
  };
  rt.OnPosUpdate(
      [&](std::int16_t frame, const auto&) { events.Add("pos " + std::to_string(frame)); });
  rt.Connect(
      server.Address(), server.Port(), [&] { events.Add("connected"); },
      [&] { events.Add("disconnected"); });
  ASSERT_TRUE(server.Accept());
  ASSERT_EQ(events.WaitFor(1).back(), "connected");
  rt.Idol([&](const auto& r) { events.Add("idol " + std::to_string(r->Timestamp())); });
  rt.Hello(std::vector<std::uint8_t>(16, 0),
           [&](const auto& r) { events.Add("hello " + std::to_string(r->ResultStatus())); });
  // Inactive: an acknowledgement is ignored, a refused hello reaches its callback only.
  server.Write(Framed(Ack(4) + " 2A 00 " + kOrigin + " 00"));
  server.Write(Framed("00 01 00 01 00 00 00 00 00 00 00 05 00"));
  EXPECT_EQ(events.WaitFor(2), (std::vector<std::string>{"connected", "hello 5"}));
  EXPECT_FALSE(rt.RtState());

  rt.RtState(true);
  // Cut inside the own position, then inside the list: logged, the link carries on.
  server.Write(Framed(Ack(1) + " 2A 00 00 00"));
  server.Write(Framed(Ack(2) + " 2B 00 " + kOrigin + " 01 11 00"));
  server.Write(Framed(Ack(3) + " 2C 00 " + kOrigin + " 00"));
  EXPECT_EQ(events.WaitFor(8), (std::vector<std::string>{"connected", "hello 5", "idol 1", "log 19",
                                                         "idol 2", "log 19", "idol 3", "pos 44"}));
  ZuqLog::WriteLog = nullptr;
  server.Close();
  EXPECT_EQ(events.WaitFor(9).back(), "disconnected");
}

TEST(LoginAPI, SendsTheLoginAndRoutesAnErrorReplyToOnError) {
  Events events;
  LoopbackServer server;
  Protocol::Login::LoginAPI login;
  login.Connect(
      server.Address(), server.Port(), [&] { events.Add("connected"); },
      [&] { events.Add("disconnected"); });
  ASSERT_TRUE(server.Accept());
  ASSERT_EQ(events.WaitFor(1).back(), "connected");
  login.Login(
      std::vector<std::uint8_t>(16, 1), std::vector<std::uint8_t>(16, 2), 7,
      Protocol::Login::String2("jp"), Protocol::Login::String2("ja"),
      [&](const auto&) { events.Add("success"); },
      [&](const auto& r) { events.Add("error " + std::to_string(r->ResultStatus())); });
  const auto request = Framed(
      ToHex(Protocol::Login::LoginRequest::Make(
                1, std::vector<std::uint8_t>(16, 1), std::vector<std::uint8_t>(16, 2),
                std::int16_t{7}, Protocol::Login::String2("jp"), Protocol::Login::String2("ja"))
                ->ToByteString()));
  const auto received = server.Read(request.size());
  EXPECT_EQ(received, request);
  // Id 1, timestamp 1, then the sixteen-byte guid.
  EXPECT_NE(ToHex(ByteString(received)).find("01 00 01 00 00 00 00 00 00 00 01 01"),
            std::string::npos);
  server.Write(Framed("01 00 01 00 00 00 00 00 00 00 03 00"));
  EXPECT_EQ(events.WaitFor(2).back(), "error 3");
}

}  // namespace
}  // namespace Zuqg
