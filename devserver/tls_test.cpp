// The TLS roles: a chain made at start-up that a client trusting only the generated root accepts
// for the loopback names, and refuses when the leaf names another host, has expired or comes
// without its intermediate.
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "devserver/test_support.h"

namespace Zuq::DevServer {
namespace {

using namespace testing;

// Everything else stays as TestOptions sets it, so account 11, which signs in below, is
// registered.
ServerOptions TlsOptions() {
  ServerOptions o = TestOptions();
  o.login_tls = o.api_tls = o.rt_tls = true;
  return o;
}

// Each role's answer opens the next: the login endpoint ends with the 16 bytes that sign in to the
// API, and the lobby answer ends with the 16 that open the realtime connection. The order of the
// calls is therefore fixed.
TEST(Tls, EveryRoleSpeaksThroughTheGeneratedChain) {
  ServerOptions o = TlsOptions();
  o.root_pem_path = ::testing::TempDir() + "devserver_root.pem";
  VenueServer server(o);
  ASSERT_NE(server.pki(), nullptr);
  std::ifstream written(o.root_pem_path);
  std::stringstream text;
  text << written.rdbuf();
  EXPECT_EQ(text.str(), server.pki()->root_pem());
  EXPECT_FALSE(server.pki()->root_der().empty());

  RawTlsOptions tls{server.pki()->root_pem(), "localhost"};
  RawClient login(server.host(), server.port(Role::Login), &tls);
  Writer body;
  Account acc = TestAccount(11);
  body.Raw(acc.guid).Raw(acc.key).I16(1).Text("JP", 2).Text("ja", 2);
  ASSERT_EQ(Call(login, 5, 1, body.bytes()).status, 0);
  ResponseView endpoint = Call(login, 4, 2);
  ASSERT_EQ(endpoint.status, 0);
  Bytes token(endpoint.body.end() - 16, endpoint.body.end());

  // The same chain, with the leaf now matched by loopback address instead of DNS name.
  RawTlsOptions by_address{server.pki()->root_pem(), "127.0.0.1"};
  RawClient api(server.host(), server.port(Role::Api), &by_address);
  ASSERT_EQ(Call(api, 1, 1, token).status, 0);
  Writer area;
  area.I32(1);
  ResponseView lobby = Call(api, 3, 2, area.bytes());
  ASSERT_EQ(lobby.status, 0);

  RawClient rt(server.host(), server.port(Role::Realtime), &tls);
  rt.SendRequest(1, 1, ByteView(lobby.body).last(16));
  auto hello = rt.Receive(3s);
  ASSERT_TRUE(hello);
  EXPECT_EQ(*hello, Cat({Bytes{3, 1, 0}, Le64(1), Le16(0)}));
}

// X509_check_issued takes the issuer first and compares names and key identifiers without
// verifying signatures; the handshakes in the other tests cover those.
TEST(Tls, TheRootIsASelfSignedAuthorityAboveAnIntermediate) {
  TestPki pki;
  auto load = [](const std::string& pem) {
    // The BIO reads the string's own memory, so the PEM must outlive the parse. The certificate is
    // the caller's to free, and a failed parse gives null, which ASSERT_TRUE catches.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return cert;
  };
  X509* root = load(pki.root_pem());
  X509* intermediate = load(pki.intermediate_pem());
  X509* leaf = load(pki.leaf_pem());
  ASSERT_TRUE(root && intermediate && leaf);
  EXPECT_EQ(X509_check_issued(root, root), X509_V_OK);
  EXPECT_EQ(X509_check_issued(root, intermediate), X509_V_OK);
  EXPECT_EQ(X509_check_issued(intermediate, leaf), X509_V_OK);
  // Exactly 1 means a CA by its basic constraints; OpenSSL gives other non-zero values on weaker
  // grounds, such as a self-signed version 1 certificate.
  EXPECT_EQ(X509_check_ca(root), 1);
  EXPECT_EQ(X509_check_ca(leaf), 0);
  EXPECT_EQ(X509_check_host(leaf, "localhost", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_ip_asc(leaf, "127.0.0.1", 0), 1);
  EXPECT_EQ(X509_check_ip_asc(leaf, "::1", 0), 1);
  EXPECT_EQ(X509_check_host(leaf, "example.com", 0, 0, nullptr), 0);
  X509_free(root);
  X509_free(intermediate);
  X509_free(leaf);
}

// The client trusts the server's real root in each case, so a refusal comes from the one option
// changed.
TEST(Tls, BadChainsAreRefusedByACheckingClient) {
  struct Case {
    const char* what;
    PkiOptions pki;
  };
  PkiOptions wrong_name;
  wrong_name.dns_names = {"wrong.example"};
  wrong_name.ip_addresses = {};
  PkiOptions expired;
  expired.expired_leaf = true;
  PkiOptions leaf_only;
  // The client holds only the root, so nothing links the leaf to it once the intermediate is left
  // out.
  leaf_only.leaf_only_chain = true;
  const Case cases[] = {
      {"wrong name", wrong_name}, {"expired leaf", expired}, {"leaf only", leaf_only}};
  for (const auto& c : cases) {
    ServerOptions o = TlsOptions();
    o.pki = c.pki;
    VenueServer server(o);
    RawTlsOptions tls{server.pki()->root_pem(), "localhost"};
    EXPECT_THROW(RawClient(server.host(), server.port(Role::Login), &tls), std::runtime_error)
        << c.what;
    // The server survives the failed handshake.
    EXPECT_TRUE(server.recorder().WaitForEvent(Role::Login, EventKind::Closed, 3s)) << c.what;
  }

  // A client that trusts another root refuses the chain too.
  VenueServer server(TlsOptions());
  // The name matches here, so the unknown root alone causes the refusal.
  TestPki other;
  RawTlsOptions stranger{other.root_pem(), "localhost"};
  EXPECT_THROW(RawClient(server.host(), server.port(Role::Api), &stranger), std::runtime_error);
}

TEST(Tls, PlainBytesOnATlsPortCloseTheConnection) {
  VenueServer server(TlsOptions());
  // Without TLS options the client sends its frame in the clear, where the server expects a
  // handshake.
  RawClient plain(server.host(), server.port(Role::Login));
  plain.SendRequest(5, 1, Bytes(40, 0));
  EXPECT_TRUE(plain.WaitClosed());
}

}  // namespace
}  // namespace Zuq::DevServer
