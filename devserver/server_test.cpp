// The development server over real loopback sockets: the golden exchanges of each role, sign-in
// and its refusals.
#include "devserver/server.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "devserver/test_support.h"

namespace Zuq::DevServer {
namespace {

using namespace testing;

Bytes Hex(std::initializer_list<int> v) {
  Bytes out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

Bytes LoginBody(const Account& a, std::int16_t api_version = 1) {
  Writer w;
  w.Raw(a.guid).Raw(a.key).I16(api_version).Text("JP", 2).Text("ja", 2);
  return w.Take();
}

class ServerTest : public ::testing::Test {
 protected:
  VenueServer server{TestOptions()};
};

TEST_F(ServerTest, ParsesTheWorkedPacketAndAnswersUnderItsId) {
  RawClient c(server.host(), server.port(Role::Api));
  c.Send(Hex({0xCC, 0x8A, 0x02, 0x01, 0x05, 0, 0, 0, 0, 0, 0, 0, 0xF7, 0xFF, 0x77, 0x00}));
  auto r = server.recorder().WaitForRequest(Role::Api, 0x0102, 3s);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, 5);
  EXPECT_TRUE(r->body.empty());
  // Not greeted yet: refused with AuthorizationFailure (503), header only.
  auto answer = c.Receive();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Hex({0x02, 0x01, 0x05, 0, 0, 0, 0, 0, 0, 0, 0xF7, 0x01}));
}

TEST_F(ServerTest, AnswersTheFiftyByteLoginWithTheTwentyEightByteResponse) {
  RawClient login(server.host(), server.port(Role::Login));
  Bytes request = Cat({Le16(5), Le64(77), LoginBody(TestAccount(12))});
  ASSERT_EQ(request.size(), 50u);
  login.SendMessage(request);
  auto answer = login.Receive();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Cat({Le16(5), Le64(77), Le16(0), Le64(12), Le64(kServerTime)}));
  EXPECT_EQ(answer->size(), 28u);

  login.SendRequest(4, 78);
  auto endpoint = login.Receive();
  ASSERT_TRUE(endpoint);
  ASSERT_EQ(endpoint->size(), 36u);
  Reader r(*endpoint);
  EXPECT_EQ(r.I16(), 4);
  EXPECT_EQ(r.I64(), 78);
  EXPECT_EQ(r.I16(), 0);
  ByteView address = r.Raw(4);
  EXPECT_EQ(Bytes(address.begin(), address.end()), Hex({127, 0, 0, 1}));
  EXPECT_EQ(r.I32(), server.port(Role::Api));
}

TEST_F(ServerTest, RefusedSignInsAreHeaderOnly) {
  Account stranger = TestAccount(99);
  Account wrong_key = TestAccount(11);
  wrong_key.key[15] ^= 1;
  struct Case {
    const char* what;
    std::int16_t command;
    Bytes body;
    std::int16_t status;
  };
  const Case cases[] = {
      {"unknown account", 5, LoginBody(stranger), 503},
      {"wrong key", 5, LoginBody(wrong_key), 503},
      {"old login, unknown account", 1, LoginBody(stranger), 503},
      {"API version 2", 5, LoginBody(TestAccount(11), 2), 501},
      {"end point before sign-in", 4, {}, 503},
      {"basic information before sign-in", 3, {}, 503},
      {"body cut short", 5, Bytes(20, 0), 1004},
  };
  for (const auto& c : cases) {
    RawClient login(server.host(), server.port(Role::Login));
    login.SendRequest(c.command, 9, c.body);
    auto answer = login.Receive();
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(*answer, Cat({Le16(c.command), Le64(9), Le16(c.status)})) << c.what;
  }
}

TEST_F(ServerTest, SpareLoginCommandsKeepTheOlderRecord) {
  RawClient login(server.host(), server.port(Role::Login));
  ASSERT_EQ(Call(login, 1, 1, LoginBody(TestAccount(13))).status, 0);
  EXPECT_EQ(Call(login, 3, 2).status, 1003);
  Bytes record(66, 0x21);
  EXPECT_EQ(Call(login, 2, 3, record).status, 0);
  ResponseView got = Call(login, 3, 4);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.body, record);
}

TEST_F(ServerTest, ApiHelloBindsTheIssuedTokenOnly) {
  SignedIn s = RawSignIn(server, TestAccount(11));
  EXPECT_EQ(s.uid, 11);
  EXPECT_EQ(s.server_time_ms, kServerTime);

  RawClient forged(server.host(), server.port(Role::Api));
  Token wrong = s.api_token;
  wrong[0] ^= 0xFF;
  EXPECT_EQ(Call(forged, 1, 1, wrong).status, 503);
  EXPECT_EQ(Call(forged, 0x0007, 2).status, 503);  // still not greeted

  RawClient api(server.host(), server.port(Role::Api));
  ResponseView hello = Call(api, 1, 1, s.api_token);
  EXPECT_EQ(hello.status, 0);
  EXPECT_TRUE(hello.body.empty());
  ResponseView version = Call(api, 0x0007, 2);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.body.size(), 24u);
  auto records = server.recorder().Requests(Role::Api, 0x0007);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].uid, 0);
  EXPECT_EQ(records[1].uid, 11);
}

TEST_F(ServerTest, AnswersKeepAlivesUnderTheirId) {
  ApiUser u = Greeted(server, 11);
  u.api->SendRequest(0x0090, 41);
  auto answer = u.api->Receive();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Cat({Le16(0x0090), Le64(41), Le16(0)}));
}

TEST_F(ServerTest, RealtimeHelloAnswersStateCommandIdAndStatus) {
  ApiUser u = Greeted(server, 11);
  RoomTicket ticket = RawEnterLobby(*u.api, 1, 2);
  RawClient rt(server.host(), ticket.port);
  rt.SendRequest(1, 9, ticket.token);
  auto frame = rt.Receive();
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, Cat({Hex({0x03, 0x01, 0x00}), Le64(9), Le16(0)}));

  RawClient stranger(server.host(), ticket.port);
  Token wrong = ticket.token;
  wrong[3] ^= 0x40;
  stranger.SendRequest(1, 4, wrong);
  auto refused = stranger.Receive();
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, Cat({Hex({0x03, 0x01, 0x00}), Le64(4), Le16(503)}));
  // A refused hello leaves the connection open and the next one may succeed.
  stranger.SendRequest(1, 5, ticket.token);
  auto accepted = stranger.Receive();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(*accepted, Cat({Hex({0x03, 0x01, 0x00}), Le64(5), Le16(0)}));
}

TEST_F(ServerTest, RefusesAFrameWithABadOuterChecksum) {
  RawClient c(server.host(), server.port(Role::Login));
  Bytes wire = FrameMessage(Cat({Le16(5), Le64(1), LoginBody(TestAccount(11))}));
  wire.back() ^= 0x5A;
  c.Send(wire);
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_TRUE(server.recorder().WaitForEvent(Role::Login, EventKind::FrameError, 3s));
  EXPECT_EQ(server.recorder().Requests(Role::Login).size(), 0u);
  EXPECT_EQ(server.stats().frame_errors, 1u);
}

TEST_F(ServerTest, RefusesAnOverLongFrameAndDropsABadInnerFrame) {
  RawClient longer(server.host(), server.port(Role::Api));
  longer.Send(Hex({0x09, 0xCE}));
  EXPECT_TRUE(longer.WaitClosed());

  RawClient inner(server.host(), server.port(Role::Api));
  Bytes bad = FrameBody(Cat({Le16(0x0090), Le64(1)}), false);
  bad.back() ^= 1;
  inner.Send(FrameBody(bad, true));
  inner.SendRequest(0x0090, 2);
  auto answer = inner.Receive();  // the stream goes on after the dropped frame
  ASSERT_TRUE(answer);
  EXPECT_EQ(ParseResponse(*answer).id, 2);
}

TEST_F(ServerTest, StopsWithClientsConnectedAndFreesItsPorts) {
  ApiUser u = Greeted(server, 11);
  std::uint16_t login_port = server.port(Role::Login);
  server.Stop();
  EXPECT_TRUE(u.api->WaitClosed());
  server.Stop();  // idempotent
  ServerOptions again = TestOptions();
  again.login_port = login_port;
  VenueServer second(again);
  EXPECT_EQ(second.port(Role::Login), login_port);
}

// Holds a loopback IPv4 port without listening on it: nothing else on the machine can answer
// there, so a connection to it is refused unless the server under test listens there too.
class HeldIpv4Port {
 public:
  HeldIpv4Port() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot hold a loopback port");
    port_ = ntohs(address.sin_port);
  }
  ~HeldIpv4Port() { close(fd_); }
  HeldIpv4Port(const HeldIpv4Port&) = delete;
  HeldIpv4Port& operator=(const HeldIpv4Port&) = delete;
  std::uint16_t Port() const { return port_; }

 private:
  int fd_;
  std::uint16_t port_ = 0;
};

TEST(ServerBind, ServesIpv6OnlyWhenAsked) {
  ServerOptions o = TestOptions();
  o.bind = Bind::V6;
  const HeldIpv4Port held;
  o.login_port = held.Port();
  VenueServer server(o);
  ASSERT_EQ(server.port(Role::Login), held.Port());
  EXPECT_EQ(server.host(), "::1");
  EXPECT_THROW(RawClient("127.0.0.1", server.port(Role::Login)), std::runtime_error);
  EXPECT_NO_THROW(RawApiSession(server, TestAccount(11)));

  o.bind = Bind::Both;
  o.login_port = 0;
  VenueServer both(o);
  EXPECT_NO_THROW(RawClient("127.0.0.1", both.port(Role::Api)));
  EXPECT_NO_THROW(RawClient("::1", both.port(Role::Api)));
}

TEST(ServerLog, OneLinePerConnectionAndSignInWithoutSecrets) {
  std::mutex m;
  std::vector<std::string> lines;
  ServerOptions o = TestOptions();
  o.log = [&](std::string_view line) {
    std::lock_guard lock(m);
    lines.emplace_back(line);
  };
  VenueServer server(o);
  SignedIn s;
  auto api = RawApiSession(server, TestAccount(12), &s);
  server.recorder().WaitForEvent(Role::Login, EventKind::Closed, 3s);
  server.Stop();
  std::lock_guard lock(m);
  auto count = [&](std::string_view needle) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(needle) != std::string::npos; });
  };
  EXPECT_EQ(count("login: connection 1 from 127.0.0.1:"), 1);
  EXPECT_EQ(count("api: connection 2 from 127.0.0.1:"), 1);
  EXPECT_EQ(count("user 12 signed in"), 1);
  std::string token_hex = DevServer::Hex(s.api_token);
  for (const auto& l : lines) {
    EXPECT_EQ(l.find(token_hex), std::string::npos) << l;
  }
}

}  // namespace
}  // namespace Zuq::DevServer
