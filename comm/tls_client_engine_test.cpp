#include "comm/tls_client_engine.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "comm/testing/log_capture.h"
#include "comm/testing/test_pki.h"
#include "comm/testing/tls_test_server.h"

namespace Zuq::Comm {
namespace {

using Testing::CertificateRequest;
using ::testing::Contains;
using ::testing::HasSubstr;
using Testing::Identity;
using Testing::TestPki;
using Testing::TlsTestServer;

// Drives a TlsClientEngine over a blocking loopback socket, as the socket actor would.
class Client {
 public:
  Client(std::uint16_t port, std::string serverName, std::shared_ptr<CertificateValidator> v)
      : _engine(std::move(serverName), std::move(v)) {
    _socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{5, 0};
    setsockopt(_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect");
    }
  }
  ~Client() { close(_socket); }

  // Runs the handshake to its end; gives the plaintext that arrived with it. Raises TlsError.
  std::string Handshake() {
    _engine.Start();
    Flush();
    std::string plaintext;
    while (!_engine.IsHandshakeComplete()) plaintext += Receive();
    return plaintext;
  }
  void Send(std::string_view text) {
    _engine.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    Flush();
  }
  std::string ReceiveAtLeast(std::size_t count) {
    std::string text;
    while (text.size() < count) text += Receive();
    return text;
  }
  TlsClientEngine& Engine() { return _engine; }

 private:
  std::string Receive() {
    std::uint8_t buffer[4096];
    ssize_t read = recv(_socket, buffer, sizeof buffer, 0);
    if (read <= 0) throw std::runtime_error("connection ended");
    TlsClientEngine::Progress progress;
    try {
      progress = _engine.Input(std::span(buffer, static_cast<std::size_t>(read)));
    } catch (const TlsError&) {
      Flush();  // the alert
      throw;
    }
    if (progress.handshakeCompleted) ++completions;
    Flush();
    return std::string(progress.plaintext.begin(), progress.plaintext.end());
  }
  void Flush() {
    std::vector<std::uint8_t> out = _engine.TakeOutput();
    if (!out.empty()) send(_socket, out.data(), out.size(), MSG_NOSIGNAL);
  }

 public:
  int completions = 0;

 private:
  TlsClientEngine _engine;
  int _socket = -1;
};

class TlsClientEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pki = new TestPki(TestPki::Make()); }
  static void TearDownTestSuite() { delete pki; }

  // A validator trusting only the test CA.
  std::shared_ptr<CertificateValidator> TrustingCa() {
    trusted.Add(pki->ca.certificate);
    return std::make_shared<ChainCertificateValidator>(trusted);
  }
  TlsTestServer::Options Normal(std::string greeting = {}) {
    return {pki->leaf, {pki->intermediate.certificate}, std::move(greeting)};
  }

  static TestPki* pki;
  CertificateSet trusted;
  Testing::LogCapture log;
};
TestPki* TlsClientEngineTest::pki = nullptr;

TEST_F(TlsClientEngineTest, CompletesOnceThenCarriesPlaintextBothWays) {
  TlsTestServer server(Normal("welcome"));
  Client client(server.Port(), "localhost", TrustingCa());
  std::string early = client.Handshake();
  EXPECT_EQ(client.completions, 1);

  client.Send("ping");
  EXPECT_EQ(server.WaitForReceived(4), "ping");
  std::string back = early + client.ReceiveAtLeast(11 - early.size());
  EXPECT_EQ(back, "welcomeping");
  EXPECT_EQ(client.completions, 1);

  auto seen = server.WaitForHandshake();
  ASSERT_TRUE(seen && seen->handshakeCompleted) << (seen ? seen->failure : "no handshake");
  // A TLS handshake record (content type 22, version 3.x) opens the stream.
  ASSERT_GE(seen->firstBytes.size(), 3u);
  EXPECT_EQ(seen->firstBytes[0], 0x16);
  EXPECT_EQ(seen->firstBytes[1], 0x03);
  // Encrypt-then-MAC (22) and extended master secret (23) are offered, and the name by SNI.
  EXPECT_THAT(seen->offeredExtensions, Contains(22));
  EXPECT_THAT(seen->offeredExtensions, Contains(23));
  EXPECT_EQ(seen->serverName, "localhost");
}

TEST_F(TlsClientEngineTest, AnAddressIsCheckedAgainstAddressNamesAndSentWithoutSni) {
  TlsTestServer server(Normal());
  Client client(server.Port(), "127.0.0.1", TrustingCa());
  EXPECT_NO_THROW(client.Handshake());
  auto seen = server.WaitForHandshake();
  ASSERT_TRUE(seen && seen->handshakeCompleted);
  EXPECT_EQ(seen->serverName, "");
}

TEST_F(TlsClientEngineTest, PlaintextWrittenBeforeTheHandshakeIsSentAfterIt) {
  TlsTestServer server(Normal());
  Client client(server.Port(), "localhost", TrustingCa());
  client.Engine().Write(std::vector<std::uint8_t>{'e', 'a', 'r', 'l', 'y'});
  client.Handshake();
  client.Send("!");
  EXPECT_EQ(server.WaitForReceived(6), "early!");
}

// Every rejection fails the handshake with the reason in the error and in an Error line.
TEST_F(TlsClientEngineTest, RejectsServersThatShouldNotBeTrusted) {
  Identity expired =
      Testing::Issue(CertificateRequest("localhost").Names("DNS:localhost").Valid(-7200, -3600),
                     &pki->intermediate);
  Identity plainLeaf =
      Testing::Issue(CertificateRequest("not a CA").Names("DNS:other.test"), &pki->intermediate);
  Identity signedByLeaf =
      Testing::Issue(CertificateRequest("localhost").Names("DNS:localhost"), &plainLeaf);
  Identity clientOnly = Testing::Issue(
      CertificateRequest("localhost").Names("DNS:localhost").ClientOnly(), &pki->intermediate);
  Identity broken{pki->leaf.key, Testing::WithBrokenSignature(pki->leaf.certificate)};
  Identity wildcard =
      Testing::Issue(CertificateRequest("wild").Names("DNS:l*.localdomain"), &pki->intermediate);

  struct Case {
    const char* name;
    TlsTestServer::Options server;
    std::string serverName;
    bool emptyStore;
    const char* reason;
  };
  const Case cases[] = {
      {"wrong server name", Normal(), "example.test", false, "not for example.test"},
      {"no server name", Normal(), "", false, "no server name"},
      {"empty store", Normal(), "localhost", true, "trusted"},
      {"intermediate not sent", {pki->leaf, {}, {}}, "localhost", false, "trusted"},
      {"broken leaf signature",
       {broken, {pki->intermediate.certificate}, {}},
       "localhost",
       false,
       "trusted"},
      {"expired leaf",
       {expired, {pki->intermediate.certificate}, {}},
       "localhost",
       false,
       "expired"},
      {"leaf signed by a non-CA",
       {signedByLeaf, {plainLeaf.certificate, pki->intermediate.certificate}, {}},
       "localhost",
       false,
       "trusted"},
      {"client-only leaf",
       {clientOnly, {pki->intermediate.certificate}, {}},
       "localhost",
       false,
       "not for TLS servers"},
      {"partial wildcard",
       {wildcard, {pki->intermediate.certificate}, {}},
       "localhost.localdomain",
       false,
       "not for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    TlsTestServer server(c.server);
    CertificateSet empty;
    auto validator =
        c.emptyStore ? std::make_shared<ChainCertificateValidator>(empty) : TrustingCa();
    Client client(server.Port(), c.serverName, validator);
    try {
      client.Handshake();
      ADD_FAILURE() << "handshake completed";
    } catch (const TlsError& e) {
      EXPECT_THAT(e.what(), HasSubstr("Unknown cert"));
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
    EXPECT_EQ(client.completions, 0);
    EXPECT_TRUE(log.HasError("Unknown cert")) << log.Text();
    auto seen = server.WaitForHandshake();
    ASSERT_TRUE(seen);
    EXPECT_FALSE(seen->handshakeCompleted);
  }
}

}  // namespace
}  // namespace Zuq::Comm
