#include "comm/tls_client_adapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comm/testing/log_capture.h"
#include "comm/testing/probe.h"
#include "comm/testing/test_pki.h"
#include "comm/testing/tls_test_server.h"

namespace Zuq::Comm {
namespace {

using Testing::CertificateRequest;
using ::testing::Contains;
using ::testing::ElementsAre;
using Testing::Identity;
using Testing::Probe;
using Testing::TestPki;
using Testing::TlsTestServer;

class TlsClientAdapterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki = new TestPki(TestPki::Make());
    CertStore::Add(pki->ca.certificate);
  }
  static void TearDownTestSuite() { delete pki; }

  // A socket with the adapter as its delegate and a probe as the handler (the pump's place).
  struct Connection {
    std::shared_ptr<Probe> handler = std::make_shared<Probe>();
    std::shared_ptr<Tcp> tcp = Tcp::Create(handler);
    std::shared_ptr<TlsClientAdapter> adapter = TlsClientAdapter::Create();

    Connection(std::uint16_t port, std::string serverName, const std::string& host = "127.0.0.1",
               std::shared_ptr<CertificateValidator> validator = nullptr) {
      adapter->SetServerName(std::move(serverName));
      if (validator) adapter->SetValidator(std::move(validator));
      tcp->SetDelegate(adapter);
      tcp->Start(host, port);
    }
    ~Connection() { tcp->Stop(); }
  };

  static TlsTestServer::Options Normal(std::string greeting = {}) {
    return {pki->leaf, {pki->intermediate.certificate}, std::move(greeting)};
  }

  static TestPki* pki;
  Testing::LogCapture log;
};
TestPki* TlsClientAdapterTest::pki = nullptr;

Msg Text(std::string_view text) {
  return ToMsg(IO::ByteString::CopyOf(text));
}

TEST_F(TlsClientAdapterTest, ConnectsOnceTheServerIsCheckedThenCarriesPlaintext) {
  TlsTestServer server(Normal("hi"));
  Connection c(server.Port(), "localhost", "localhost");
  ASSERT_TRUE(c.handler->WaitFor("Connected"));
  EXPECT_EQ(log.Count("TLS Handshake Complete"), 1);

  c.tcp->Tell(c.handler, Text("ping"));  // as the pump does: through the adapter
  EXPECT_EQ(server.WaitForReceived(4), "ping");
  ASSERT_TRUE(c.handler->WaitForBytes(6));
  EXPECT_EQ(c.handler->Bytes(), "hiping");
  auto events = c.handler->Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "Connected"), 1);
  EXPECT_EQ(events.front(), "Connected");  // before any decrypted byte

  auto seen = server.WaitForHandshake();
  ASSERT_TRUE(seen && seen->handshakeCompleted);
  ASSERT_GE(seen->firstBytes.size(), 2u);  // a handshake record opens the stream
  EXPECT_EQ(seen->firstBytes[0], 0x16);
  EXPECT_EQ(seen->firstBytes[1], 0x03);
  EXPECT_THAT(seen->offeredExtensions, Contains(22));  // encrypt-then-MAC
  EXPECT_THAT(seen->offeredExtensions, Contains(23));  // extended master secret
  EXPECT_EQ(seen->serverName, "localhost");

  c.tcp->Stop();
  events = c.handler->Events();
  EXPECT_THAT(std::vector(events.end() - 2, events.end()), ElementsAre("Disconnected", "Closed"));
}

TEST_F(TlsClientAdapterTest, AnAddressIsMatchedAgainstAddressNamesAndNotSentAsSni) {
  TlsTestServer server(Normal());
  Connection c(server.Port(), "127.0.0.1");
  ASSERT_TRUE(c.handler->WaitFor("Connected"));
  auto seen = server.WaitForHandshake();
  ASSERT_TRUE(seen && seen->handshakeCompleted);
  EXPECT_EQ(seen->serverName, "");
}

TEST_F(TlsClientAdapterTest, PlaintextToldBeforeTheHandshakeGoesOutEncryptedAfterIt) {
  TlsTestServer server(Normal());
  Connection c(server.Port(), "localhost");
  c.tcp->Tell(c.handler, Text("early"));  // the socket may not even be connected yet
  ASSERT_TRUE(c.handler->WaitFor("Connected"));
  c.tcp->Tell(c.handler, Text("!"));
  EXPECT_EQ(server.WaitForReceived(6), "early!");
}

// Each rejected server: no Connected, then Error, Disconnected (and the socket's Closed), with
// the reason in an Error line.
TEST_F(TlsClientAdapterTest, RejectsServersThatShouldNotBeTrusted) {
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
  const auto& intermediate = pki->intermediate.certificate;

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
      {"empty store", Normal(), "localhost", true, "No trusted root"},
      {"intermediate not sent", {pki->leaf, {}, {}}, "localhost", false, "No trusted root"},
      {"broken leaf signature", {broken, {intermediate}, {}}, "localhost", false, "not signed"},
      {"expired leaf", {expired, {intermediate}, {}}, "localhost", false, "expired"},
      {"leaf signed by a non-CA",
       {signedByLeaf, {plainLeaf.certificate, intermediate}, {}},
       "localhost",
       false,
       "not a CA"},
      {"client-only leaf",
       {clientOnly, {intermediate}, {}},
       "localhost",
       false,
       "not for TLS servers"},
      {"partial wildcard",
       {wildcard, {intermediate}, {}},
       "localhost.localdomain",
       false,
       "is not for"},
  };
  CertificateSet empty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    TlsTestServer server(c.server);
    Connection connection(
        server.Port(), c.serverName, "127.0.0.1",
        c.emptyStore ? std::make_shared<ChainCertificateValidator>(empty) : nullptr);
    ASSERT_TRUE(connection.handler->WaitFor("Closed"));
    EXPECT_THAT(connection.handler->Events(), ElementsAre("Error", "Disconnected", "Closed"));
    EXPECT_EQ(log.Count("TLS Handshake Complete"), 0);
    EXPECT_GE(log.Count(c.reason), 1) << c.reason;
    auto seen = server.WaitForHandshake();
    ASSERT_TRUE(seen);
    EXPECT_FALSE(seen->handshakeCompleted);
  }
}

}  // namespace
}  // namespace Zuq::Comm
