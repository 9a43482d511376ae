#include "comm/udp.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "comm/testing/log_capture.h"
#include "comm/testing/probe.h"

namespace Zuq::Comm {
namespace {

using namespace std::chrono_literals;
using Testing::Probe;

IO::ByteString Text(std::string_view text) {
  return IO::ByteString::CopyOf(text);
}

const EndPointBytes* AsDatagram(const Msg& message) {
  auto* boxed = dynamic_cast<const Boxed<EndPointBytes>*>(message.get());
  return boxed ? &boxed->Value() : nullptr;
}

// Waits for the next datagram told to `probe` after the first `seen`.
const EndPointBytes* WaitForDatagram(Probe& probe, std::size_t seen,
                                     std::vector<Probe::Entry>& kept) {
  if (!probe.WaitUntil([&](auto& events) { return events.size() > seen; })) return nullptr;
  kept = probe.Entries();
  return AsDatagram(kept[seen].message);
}

struct Socket {
  std::shared_ptr<Probe> handler = std::make_shared<Probe>();
  std::shared_ptr<Udp> udp = Udp::Create(handler);
  ~Socket() { udp->Stop(); }
};

class UdpExchangeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UdpExchangeTest, DatagramsArriveWithTheirSendersEndPoint) {
  const bool v6 = std::string_view(GetParam()) == "::1";
  Socket a;
  Socket b;
  for (Socket* s : {&a, &b}) {
    s->udp->UseV6 = v6;
    s->udp->Start(*IPEndPoint::Parse(GetParam(), 0));  // loopback, a port the system picks
    ASSERT_TRUE(s->udp->LocalEndPoint());
  }
  const IPEndPoint aAt = *a.udp->LocalEndPoint();
  const IPEndPoint bAt = *b.udp->LocalEndPoint();

  // b: a told end point becomes the target of plain byte strings; the filter applies to each.
  b.udp->OutgoingFilter = [](const IO::ByteString& bytes) {
    return bytes.ToString() == Text("drop").ToString() ? IO::ByteString() : bytes;
  };
  b.udp->Tell(ToMsg(aAt));
  b.udp->Tell(ToMsg(Text("drop")));  // filtered to nothing: not sent
  b.udp->Tell(ToMsg(Text("ping")));
  std::vector<Probe::Entry> entries;
  const EndPointBytes* got = WaitForDatagram(*a.handler, 0, entries);
  ASSERT_TRUE(got);
  ASSERT_TRUE(got->First);
  EXPECT_EQ(got->First->ToString(), bAt.ToString());
  EXPECT_EQ(got->Second.ToArray(), Text("ping").ToArray());
  EXPECT_EQ(entries[0].sender, a.udp);

  // a answers the sender with a pair; its own stored end point plays no part.
  a.udp->Tell(ToMsg(EndPointBytes(Some(*got->First), Text("pong"))));
  got = WaitForDatagram(*b.handler, 0, entries);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->First->ToString(), aAt.ToString());
  EXPECT_EQ(got->Second.ToArray(), Text("pong").ToArray());
}

INSTANTIATE_TEST_SUITE_P(Loopback, UdpExchangeTest, ::testing::Values("127.0.0.1", "::1"));

TEST(UdpTest, BindRetriesMovePastAPortInUse) {
  Testing::LogCapture log;
  int taken = socket(AF_INET, SOCK_DGRAM, 0);
  auto any = IPEndPoint::Parse("127.0.0.1", 0);
  ASSERT_EQ(bind(taken, any->SockAddr(), any->Length()), 0);
  sockaddr_storage at{};
  socklen_t length = sizeof at;
  ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&at), &length), 0);
  const IPEndPoint inUse = *IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&at), length);
  {
    Socket s;
    s.udp->Start(inUse);
    ASSERT_TRUE(s.udp->LocalEndPoint());
    EXPECT_GT(s.udp->LocalEndPoint()->Port(), inUse.Port());
    EXPECT_LT(s.udp->LocalEndPoint()->Port(), inUse.Port() + s.udp->BindTryingRange);
    EXPECT_FALSE(s.udp->IsTerminated());
  }
  {
    Socket s;  // a single attempt: the start fails and stops the socket
    s.udp->BindTryingRange = 1;
    s.udp->Start(inUse);
    EXPECT_TRUE(s.udp->IsTerminated());
    EXPECT_FALSE(s.udp->LocalEndPoint());
    EXPECT_EQ(log.Count("SocketException on start [" + std::to_string(EADDRINUSE) + "]"), 1);
    EXPECT_EQ(s.handler->Events(), std::vector<std::string>{"Closed"});
  }
  close(taken);
}

TEST(UdpTest, SendsThatCannotGoOutAreRefused) {
  Testing::LogCapture log;
  Socket s;
  // Before the start there is no socket to send with.
  EXPECT_THROW(
      s.udp->Tell(ToMsg(EndPointBytes(Some(*IPEndPoint::Parse("127.0.0.1", 9)), Text("x")))),
      std::system_error);
  s.udp->Start(*IPEndPoint::Parse("127.0.0.1", 0));
  s.udp->SetEndPoint(*IPEndPoint::Parse("::1", 9));  // no IPv6 target for an IPv4 socket
  EXPECT_THROW(s.udp->Tell(ToMsg(Text("x"))), std::system_error);

  Socket unset;  // neither a stored end point nor one in the pair
  unset.udp->Start(*IPEndPoint::Parse("127.0.0.1", 0));
  unset.udp->Tell(ToMsg(EndPointBytes(None, Text("x"))));
  Socket none;
  none.udp->Tell(ToMsg(Text("x")));
  EXPECT_EQ(log.CountErrors("NULL EndPoint to Send"), 2);
}

TEST(UdpTest, StopEndsTheReceiveThreadPromptlyAndOnce) {
  Socket s;
  s.udp->Start(*IPEndPoint::Parse("127.0.0.1", 0));
  auto began = std::chrono::steady_clock::now();
  s.udp->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  s.udp->Stop();
  EXPECT_TRUE(s.udp->IsTerminated());
  EXPECT_FALSE(s.udp->LocalEndPoint());
  EXPECT_EQ(s.handler->Events(), std::vector<std::string>{"Closed"});
  s.udp->Tell(
      ToMsg(EndPointBytes(Some(*IPEndPoint::Parse("127.0.0.1", 9)), Text("x"))));  // dropped

  // Started again with a fresh socket; dropping the last reference also ends its thread.
  s.udp->Start(*IPEndPoint::Parse("127.0.0.1", 0));
  EXPECT_TRUE(s.udp->LocalEndPoint());
  auto dropped = Udp::Create();
  dropped->Start(*IPEndPoint::Parse("127.0.0.1", 0));
  dropped.reset();
}

}  // namespace
}  // namespace Zuq::Comm
