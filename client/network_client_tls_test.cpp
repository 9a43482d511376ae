// Signing in and entering a room with all three connections inside TLS, trusting the development
// server's generated root.
//
// These tests have a program of their own: the certificate store is process-wide and only grows,
// so the roots they add reach no other test. Every server makes a fresh root with a fresh key, so
// a root left by one case verifies nothing another case is served.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/network_client.h"
#include "client/test_support.h"
#include "comm/cert_store.h"
#include "devserver/server.h"
#include "foundation/certificates/ca_loader.h"
#include "protocol/responses.h"

namespace ZuqgNetworkClient {
namespace {

using namespace testing;
using Zuq::DevServer::PkiOptions;
using Zuqg::Protocol::ResponseExtensions;

constexpr std::int16_t kLoginWithServerTime = 5;
constexpr std::int16_t kHello = 0x0001;
constexpr std::int16_t kPosition = 0;

ServerOptions TlsOptions(PkiOptions pki = {}) {
  ServerOptions options = LoopbackOptions();
  options.areas = {{7, 100, false}};
  options.login_tls = options.api_tls = options.rt_tls = true;
  options.pki = std::move(pki);
  return options;
}

void TrustRoot(const VenueServer& server) {
  Zuq::Comm::CertStore::Add(Zuq::Comm::ParseCertificateDer(server.pki()->root_der()));
}

// Only a TLS login loads the built-in roots; a plain one leaves the store as it found it. First in
// the program, so that no TLS login has loaded them yet.
TEST(NetworkClientTlsTest, PlainLoginLeavesTheCertificateStoreAlone) {
  const auto builtIn = Util::CALoader::Parse(Util::CALoader::certs[7]);
  if (Zuq::Comm::CertStore::Certificates().Contains(builtIn.get())) {
    GTEST_SKIP() << "the built-in roots are loaded already";
  }
  VenueServer server(LoopbackOptions());
  const std::size_t before = Zuq::Comm::CertStore::Certificates().Size();
  ClientWorld w(server);
  const auto login = w.client.LoginAsFuture2();
  ASSERT_TRUE(w.StepUntil([&] { return login->IsComplete(); }));
  ASSERT_TRUE(ResponseExtensions::IsSuccess(login->Response().Response));
  EXPECT_EQ(Zuq::Comm::CertStore::Certificates().Size(), before);
  EXPECT_FALSE(Zuq::Comm::CertStore::Certificates().Contains(builtIn.get()));
}

TEST(NetworkClientTlsTest, SignsInAndEntersARoomThroughThreeHandshakes) {
  VenueServer server(TlsOptions());
  TrustRoot(server);
  ClientWorld w(server);
  w.client.UseSsl = true;

  const auto login = w.client.LoginAsFuture2();
  ASSERT_TRUE(w.StepUntil([&] { return login->IsComplete(); }));
  ASSERT_TRUE(login->Response().Response);
  EXPECT_EQ(login->Response().Response->ResultStatus(), 0);
  EXPECT_EQ(w.client.UserId(), 42);
  EXPECT_TRUE(Zuq::Comm::CertStore::Certificates().Contains(
      Util::CALoader::Parse(Util::CALoader::certs[7]).get()));

  const auto room = w.client.EnterRoomAsFuture2(7);
  ASSERT_TRUE(w.StepUntil([&] { return room->IsComplete(); }));
  ASSERT_TRUE(ResponseExtensions::IsSuccess(room->Response().Response));
  EXPECT_EQ(room->Response().AreaId, 7);

  // A TLS role reads no request before its handshake is complete: a request on each role proves
  // the three handshakes, and the first position packet travels inside the real-time one.
  EXPECT_EQ(server.recorder().Count(Role::Login, EventKind::Request, kLoginWithServerTime), 1u);
  EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Request, kHello), 1u);
  const auto position = server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait);
  ASSERT_TRUE(position);
  EXPECT_EQ(position->uid, 42);

  // And the frames come back through it.
  using Zuq::DevServer::RtFrame;
  using Zuq::DevServer::RtUser;
  server.ScriptRtFrames(42, {RtFrame{.users = std::vector<RtUser>{{.uid = 11}}}});
  server.TickNow();
  ASSERT_TRUE(w.StepUntil([&] { return w.client.GetNetworkView(11) != nullptr; }));
}

// Every way the server's certificate can fail the check ends the login as a connection failure,
// at once and with no request written, instead of leaving it waiting.
TEST(NetworkClientTlsTest, RefusedServerCertificateFailsTheLoginAsNoConnection) {
  struct Case {
    const char* name;
    PkiOptions pki;
    bool trusted;
  };
  const std::vector<Case> cases = {
      {"leaf for another host", PkiOptions{.dns_names = {"elsewhere.test"}, .ip_addresses = {}},
       true},
      {"expired leaf", PkiOptions{.expired_leaf = true}, true},
      {"chain without its intermediate", PkiOptions{.leaf_only_chain = true}, true},
      {"root not trusted", PkiOptions{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VenueServer server(TlsOptions(c.pki));
    if (c.trusted) TrustRoot(server);
    ClientWorld w(server);
    w.client.UseSsl = true;
    const auto login = w.client.LoginAsFuture2();
    ASSERT_TRUE(w.StepUntil([&] { return login->IsComplete(); }));
    ASSERT_TRUE(login->Response().Response);
    EXPECT_EQ(login->Response().Response->ResultStatus(), 1);
    EXPECT_GE(server.recorder().Count(Role::Login, EventKind::Connected), 1u);
    EXPECT_EQ(server.recorder().Count(Role::Login, EventKind::Request), 0u);
    EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Connected), 0u);
  }
}

}  // namespace
}  // namespace ZuqgNetworkClient
