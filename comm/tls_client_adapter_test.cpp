/*
 * Runs the adapter on a real loopback socket against a TLS test server and checks the events the
 * handler gets, the bytes both ends receive and the lines that are logged. The certificates are
 * issued during the run, under one CA made for the whole suite. `Connection` ties probe, socket
 * and adapter together and starts them. The two chain tests build rows of `ChainCase` with
 * `Chains` and pass them through `Serve`, which trusts the row's roots and no others.
 * `TlsClientEngine::Authenticate` stops at its first refusal, so the expected reasons depend on
 * the order of its checks.
 */
#include "comm/tls_client_adapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <optional>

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

// What a server sends and what the client trusts, for the chain-check tables.
struct ServedChain {
  // Holds the key as well as the certificate, so a row can pair the suite's real key with an
  // altered certificate, as "broken leaf signature" does.
  Identity leaf;
  std::vector<Certificate> intermediates;  // sent after the leaf, in order
  std::vector<Certificate> roots;          // the validator's trusted set
};

// Rows are filled by position, so the order of the fields matters. The defaults at the end let an
// accepted row stop after `serverName` or `at`.
struct ChainCase {
  const char* name;
  ServedChain chain;
  std::string serverName;
  std::optional<std::time_t> at = {};  // the client's clock; none: the system's
  const char* reason = "";             // refusals: a part of the Error line
  bool byPathCheck = false;            // refused by OpenSSL's verifier, after the own checks
};

// The certificate's time is in UTC, hence `timegm`; `mktime` would shift the result by the
// machine's time zone and spoil the cases that turn on one second.
std::time_t NotAfter(const Certificate& certificate) {
  std::tm parts{};
  ASN1_TIME_to_tm(X509_get0_notAfter(certificate.get()), &parts);
  return timegm(&parts);
}

// The hierarchies of both tables, each under the suite's CA unless it has a root of its own.
struct Chains {
  explicit Chains(const TestPki& pki) : pki(pki) {}

  static CertificateRequest Ca(const char* name) { return CertificateRequest(name).Ca(); }
  // The default names cover both the DNS name and the address, so one leaf can serve a case that
  // checks for either.
  static CertificateRequest Leaf(const char* name = "localhost",
                                 const char* names = "DNS:localhost,IP:127.0.0.1") {
    return CertificateRequest(name).Names(names);
  }
  // A pathlen of N allows at most N intermediate CAs below this one, and the leaf does not count.
  // With 0 it may issue leaves, but a further CA under it breaks the path.
  static CertificateRequest Pathlen(const char* name, int pathlen) {
    return Ca(name).Extension("basicConstraints",
                              "critical,CA:TRUE,pathlen:" + std::to_string(pathlen));
  }
  // `constraints` is in OpenSSL's configuration syntax: "permitted;" or "excluded;", then a typed
  // name such as "DNS:example.com", which also covers the names below it.
  static CertificateRequest Constrained(const char* name, const char* constraints) {
    return Ca(name).Extension("nameConstraints", std::string("critical,") + constraints);
  }
  // A leaf under the suite's intermediate.
  ServedChain Usual(const CertificateRequest& leaf) const {
    return {Issue(leaf, &pki.intermediate), {pki.intermediate.certificate}, {pki.ca.certificate}};
  }
  // A leaf under `path` (its issuer first), all under the suite's CA.
  ServedChain Below(std::vector<const Identity*> path, const CertificateRequest& leaf) const {
    // `path` must not be empty, because its first element signs the leaf.
    ServedChain chain{Issue(leaf, path.front()), {}, {pki.ca.certificate}};
    // The CAs go out in path order, issuer first. The suite's CA is left out because the client
    // already has it as its root: Below({&belowPathZero, &pathZero}, leaf) sends the leaf and
    // those two.
    for (const Identity* ca : path) chain.intermediates.push_back(ca->certificate);
    return chain;
  }
  // A leaf under `issuer`, which is under `root`, the only one trusted.
  static ServedChain UnderRoot(const Identity& root, const Identity& issuer,
                               const CertificateRequest& leaf) {
    ServedChain chain{Issue(leaf, &issuer), {}, {root.certificate}};
    // Compares addresses, not contents: when the same object is passed twice, the root signs the
    // leaf itself and there is no intermediate to send.
    if (&issuer != &root) chain.intermediates.push_back(issuer.certificate);
    return chain;
  }

  // A reference, so the hierarchy must outlive this object; the tests pass the suite's, which
  // lasts until tear-down.
  const TestPki& pki;
};

constexpr const char* kUnknownExtension = "1.3.6.1.4.1.55555.1";
// The critical flag is what counts: a verifier must refuse a critical extension it does not
// process, whatever its value.
constexpr const char* kCriticalNull = "critical,DER:05:00";

class TlsClientAdapterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Made once for the suite, since generating keys and signing for every test would be slow.
    pki = new TestPki(TestPki::Make());
    // Connections made without a validator check against `CertStore`, so the suite's CA has to be
    // in it before the first of them starts.
    CertStore::Add(pki->ca.certificate);
  }
  static void TearDownTestSuite() { delete pki; }

  // A socket with the adapter as its delegate and a probe as the handler (the pump's place).
  struct Connection {
    // Must stay ahead of `tcp`, whose initializer uses it; members are initialized in the order of
    // declaration.
    std::shared_ptr<Probe> handler = std::make_shared<Probe>();
    std::shared_ptr<Tcp> tcp = Tcp::Create(handler);
    std::shared_ptr<TlsClientAdapter> adapter = TlsClientAdapter::Create();

    Connection(std::uint16_t port, std::string serverName, const std::string& host = "127.0.0.1",
               std::shared_ptr<CertificateValidator> validator = nullptr, WallClock clock = {}) {
      adapter->SetServerName(std::move(serverName));
      if (validator) adapter->SetValidator(std::move(validator));
      if (clock) adapter->SetClock(std::move(clock));
      // The name, validator, clock and delegate are all in place before `Start`, because events
      // may arrive on the socket's I/O thread from then on.
      tcp->SetDelegate(adapter);
      tcp->Start(host, port);
    }
    // The first test has already stopped the socket when this runs, so `Stop` has to allow a
    // second call.
    ~Connection() { tcp->Stop(); }
  };

  static TlsTestServer::Options Normal(std::string greeting = {}) {
    return {pki->leaf, {pki->intermediate.certificate}, std::move(greeting)};
  }

  // Runs one case against a live TLS server; gives the handler's events.
  static std::vector<std::string> Serve(const ChainCase& c, const char* until) {
    // A set of its own, apart from `CertStore`: the suite's CA is in the store, so a row such as
    // "empty store" would be accepted if the default validator were used.
    CertificateSet trusted;
    for (const Certificate& root : c.chain.roots) trusted.Add(root);
    // Declared before `connection` and therefore destroyed after it, so the client stops while the
    // server still exists.
    TlsTestServer server({c.chain.leaf, c.chain.intermediates, {}});
    WallClock clock;
    // Copies the time into the clock. Without a time the clock stays empty and the adapter keeps
    // the system's.
    if (c.at) clock = [at = *c.at] { return at; };
    Connection connection(server.Port(), c.serverName, "127.0.0.1",
                          std::make_shared<ChainCertificateValidator>(trusted), clock);
    // EXPECT rather than ASSERT, since the fatal form needs a function that returns void. Refused
    // rows wait for "Closed", the last event, so that the list is complete.
    EXPECT_TRUE(connection.handler->WaitFor(until));
    // Needed for refused rows too: it shows that the client reached the server, so the failure was
    // not a failed connection. Whether the handshake completed is not asked here.
    auto seen = server.WaitForHandshake();
    EXPECT_TRUE(seen);
    return connection.handler->Events();
  }

  static TestPki* pki;
  Testing::LogCapture log_;
};
TestPki* TlsClientAdapterTest::pki = nullptr;

Msg Text(std::string_view text) {
  return ToMsg(IO::ByteString::CopyOf(text));
}

TEST_F(TlsClientAdapterTest, ConnectsOnceTheServerIsCheckedThenCarriesPlaintext) {
  TlsTestServer server(Normal("hi"));
  Connection c(server.Port(), "localhost", "localhost");
  ASSERT_TRUE(c.handler->WaitFor("Connected"));
  // Checked without waiting, so the line must be logged before the handler is told `Connected`.
  EXPECT_EQ(log_.Count("TLS Handshake Complete"), 1);

  c.tcp->Tell(c.handler, Text("ping"));  // as the pump does: through the adapter
  EXPECT_EQ(server.WaitForReceived(4), "ping");
  // Two bytes of greeting and the four of "ping" that the server sends back make six.
  ASSERT_TRUE(c.handler->WaitForBytes(6));
  EXPECT_EQ(c.handler->Bytes(), "hiping");
  auto events = c.handler->Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "Connected"), 1);
  EXPECT_EQ(events.front(), "Connected");  // before any decrypted byte

  auto seen = server.WaitForHandshake();
  ASSERT_TRUE(seen && seen->handshakeCompleted);
  // Stops the test before the two indexed reads below if too little arrived.
  ASSERT_GE(seen->firstBytes.size(), 2u);  // a handshake record opens the stream
  EXPECT_EQ(seen->firstBytes[0], 0x16);
  EXPECT_EQ(seen->firstBytes[1], 0x03);
  EXPECT_THAT(seen->offeredExtensions, Contains(22));  // encrypt-then-MAC
  EXPECT_THAT(seen->offeredExtensions, Contains(23));  // extended master secret
  EXPECT_EQ(seen->serverName, "localhost");

  c.tcp->Stop();
  // Read straight after `Stop`, with no wait, so both closing events must have been delivered by
  // the time it returns.
  events = c.handler->Events();
  EXPECT_THAT(std::vector(events.end() - 2, events.end()), ElementsAre("Disconnected", "Closed"));
}

TEST_F(TlsClientAdapterTest, AnAddressIsMatchedAgainstAddressNamesAndNotSentAsSni) {
  TlsTestServer server(Normal());
  // `IsIpAddressText` holds for this name, so the engine compares it with the leaf's address
  // entries and sets no host name on the connection.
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
  // The engine writes held bytes inside the `Input` call that completes the handshake, before that
  // completion can be reported. Bytes told after `Connected` therefore cannot overtake them, and
  // the server gets five bytes and then this one.
  c.tcp->Tell(c.handler, Text("!"));
  EXPECT_EQ(server.WaitForReceived(6), "early!");
}

// Each rejected server: no Connected, then Error, Disconnected (and the socket's Closed), with
// the reason in an Error line, from the system's own checks first and OpenSSL's verifier after.
TEST_F(TlsClientAdapterTest, RejectsServersThatShouldNotBeTrusted) {
  const Chains m(*pki);
  // Issued by a real CA but not one itself. Its row sends the rest of the path as well, so the
  // missing CA status is the one thing wrong.
  const Identity plainLeaf =
      Issue(CertificateRequest("not a CA").Names("DNS:other.test"), &pki->intermediate);
  const Identity pathZero = Issue(Chains::Pathlen("Path zero", 0), &pki->ca);
  const Identity belowPathZero = Issue(Chains::Pathlen("Below path zero", 0), &pathZero);
  // Two CAs end up below this pathlen of 1: `belowPathOne` uses up the allowance and
  // `twoBelowPathOne` exceeds it. The accepting test stops at the first.
  const Identity pathOne = Issue(Chains::Pathlen("Path one", 1), &pki->ca);
  const Identity belowPathOne = Issue(Chains::Ca("Below path one"), &pathOne);
  const Identity twoBelowPathOne = Issue(Chains::Ca("Two below path one"), &belowPathOne);
  const Identity noExample =
      Issue(Chains::Constrained("No example.com", "excluded;DNS:example.com"), &pki->ca);
  const Identity noIpv4Loopback =
      Issue(Chains::Constrained("No IPv4 loopback", "excluded;IP:127.0.0.0/255.0.0.0"), &pki->ca);
  // The mask has all bits set, so the excluded range is the single address ::1.
  const Identity noIpv6Loopback =
      Issue(Chains::Constrained("No IPv6 loopback",
                                "excluded;IP:::1/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"),
            &pki->ca);
  // A permitted DNS subtree shuts out DNS names outside it, so a leaf for "localhost" fails under
  // this CA although nothing excludes it by name.
  const Identity onlyZuq =
      Issue(Chains::Constrained("Only zuq.test", "permitted;DNS:zuq.test"), &pki->ca);
  const Identity oddIntermediate =
      Issue(Chains::Ca("Odd intermediate").Extension(kUnknownExtension, kCriticalNull), &pki->ca);
  const Identity oddRoot =
      Issue(Chains::Ca("Odd root").Extension(kUnknownExtension, kCriticalNull), nullptr);
  const Identity belowOddRoot = Issue(Chains::Ca("Below the odd root"), &oddRoot);
  const Identity usageOnlyCa =
      Issue(Chains::Ca("Signing by key usage only").Extension("basicConstraints", ""), &pki->ca);
  // The same defect gives another reason on a root: it is not accepted as an anchor, so the row
  // expects "No trusted root", where the intermediate's row expects "not a CA".
  const Identity usageOnlyRoot =
      Issue(Chains::Ca("Root by key usage only").Extension("basicConstraints", ""), nullptr);
  const Identity weakRoot = Issue(Chains::Ca("Weak root").Key("RSA:1024"), nullptr);
  // The two numbers are offsets in seconds from now: valid from one day ahead until two days
  // ahead.
  const Identity lateIntermediate =
      Issue(Chains::Ca("Late intermediate").Valid(86400, 2 * 86400), &pki->ca);
  ServedChain endsNow = m.Usual(Chains::Leaf().Valid(-3600, 3600));
  // Read back from the certificate instead of computed, so it is exact to the second however long
  // issuing took. At this time the leaf is still valid; one second later it has expired.
  const std::time_t endOfLeaf = NotAfter(endsNow.leaf.certificate);
  const ServedChain normal{pki->leaf, {pki->intermediate.certificate}, {pki->ca.certificate}};

  // Apart from its one defect, a row has to pass the checks that come before the one it aims at,
  // or an earlier reason is logged. The order is chain, server name present, leaf not a CA, name
  // match, server purpose, validity, then OpenSSL's path check. So "excluded IPv6 range" has a
  // leaf for ::1 and asks for "::1": the name matches and the constraint is what refuses it.
  const ChainCase cases[] = {
      // The system's own checks.
      {"wrong server name", normal, "example.test", {}, "not for example.test"},
      {"no server name", normal, "", {}, "no server name"},
      {"empty store",
       {pki->leaf, {pki->intermediate.certificate}, {}},
       "localhost",
       {},
       "No trusted root"},
      {"intermediate not sent",
       {pki->leaf, {}, {pki->ca.certificate}},
       "localhost",
       {},
       "No trusted root"},
      {"broken leaf signature",
       {{pki->leaf.key, Testing::WithBrokenSignature(pki->leaf.certificate)},
        {pki->intermediate.certificate},
        {pki->ca.certificate}},
       "localhost",
       {},
       "not signed"},
      {"expired leaf", m.Usual(Chains::Leaf().Valid(-7200, -3600)), "localhost", {}, "expired"},
      {"leaf one second past its notAfter", endsNow, "localhost", endOfLeaf + 1,
       "certificate has expired: CN=localhost,O=Zuq Test"},
      {"leaf not valid before tomorrow",
       m.Usual(Chains::Leaf().Valid(86400, 2 * 86400)),
       "localhost",
       {},
       "certificate is not yet valid: CN=localhost,O=Zuq Test"},
      {"intermediate not valid before tomorrow",
       m.Below({&lateIntermediate}, Chains::Leaf()),
       "localhost",
       {},
       "certificate is not yet valid: CN=Late intermediate,O=Zuq Test"},
      {"leaf signed by a non-CA",
       {Issue(Chains::Leaf(), &plainLeaf),
        {plainLeaf.certificate, pki->intermediate.certificate},
        {pki->ca.certificate}},
       "localhost",
       {},
       "not a CA"},
      {"intermediate with key usage keyCertSign but no basic constraints",
       m.Below({&usageOnlyCa}, Chains::Leaf()),
       "localhost",
       {},
       "not a CA"},
      {"root without basic constraints",
       Chains::UnderRoot(usageOnlyRoot, usageOnlyRoot, Chains::Leaf()),
       "localhost",
       {},
       "No trusted root"},
      {"client-only leaf",
       m.Usual(Chains::Leaf().ClientOnly()),
       "localhost",
       {},
       "not for TLS servers"},
      {"partial wildcard",
       m.Usual(Chains::Leaf("wild", "DNS:l*.localdomain")),
       "localhost.localdomain",
       {},
       "is not for"},
      {"leaf that is a CA",
       m.Usual(Chains::Leaf().Extension("basicConstraints", "critical,CA:TRUE")),
       "localhost",
       {},
       "own certificate is a CA"},
      {"leaf that signs certificates",
       m.Usual(Chains::Leaf().Extension("keyUsage", "critical,digitalSignature,keyCertSign")),
       "localhost",
       {},
       "own certificate is a CA"},
      {"common name with addresses only",
       m.Usual(Chains::Leaf("localhost", "IP:127.0.0.1")),
       "localhost",
       {},
       "not for localhost"},
      // What OpenSSL's verifier refuses beyond them.
      {"pathlen 0 violated",
       m.Below({&belowPathZero, &pathZero}, Chains::Leaf()),
       "localhost",
       {},
       "path length constraint exceeded",
       true},
      {"pathlen too long",
       m.Below({&twoBelowPathOne, &belowPathOne, &pathOne}, Chains::Leaf()),
       "localhost",
       {},
       "path length constraint exceeded",
       true},
      {"excluded DNS name",
       m.Below({&noExample}, Chains::Leaf("www.example.com", "DNS:www.example.com")),
       "www.example.com",
       {},
       "excluded subtree violation",
       true},
      {"excluded IPv4 range",
       m.Below({&noIpv4Loopback}, Chains::Leaf("loopback", "IP:127.0.0.1")),
       "127.0.0.1",
       {},
       "excluded subtree violation",
       true},
      {"excluded IPv6 range",
       m.Below({&noIpv6Loopback}, Chains::Leaf("loopback", "IP:::1")),
       "::1",
       {},
       "excluded subtree violation",
       true},
      {"permitted DNS subtree not matched",
       m.Below({&onlyZuq}, Chains::Leaf("localhost", "DNS:localhost")),
       "localhost",
       {},
       "permitted subtree violation",
       true},
      {"unknown critical extension on the leaf",
       m.Usual(Chains::Leaf().Extension(kUnknownExtension, kCriticalNull)),
       "localhost",
       {},
       "unhandled critical extension",
       true},
      {"unknown critical extension on the intermediate",
       m.Below({&oddIntermediate}, Chains::Leaf()),
       "localhost",
       {},
       "unhandled critical extension",
       true},
      {"unknown critical extension on the root",
       Chains::UnderRoot(oddRoot, belowOddRoot, Chains::Leaf()),
       "localhost",
       {},
       "unhandled critical extension",
       true},
      {"1024-bit RSA leaf",
       m.Usual(Chains::Leaf().Key("RSA:1024")),
       "localhost",
       {},
       "EE certificate key too weak",
       true},
      {"1024-bit RSA root",
       Chains::UnderRoot(weakRoot, weakRoot, Chains::Leaf()),
       "localhost",
       {},
       "CA certificate key too weak",
       true},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    // `log_` lasts for the whole test, so lines from the previous row would otherwise count for
    // this one.
    log_.Clear();
    // The match is exact, so a `Connected` anywhere in the list fails the row.
    EXPECT_THAT(Serve(c, "Closed"), ElementsAre("Error", "Disconnected", "Closed"));
    EXPECT_EQ(log_.Count("TLS Handshake Complete"), 0);
    EXPECT_GE(log_.CountErrors(c.reason), 1) << log_.Text();
    // Works in both directions: a path-check row must have this line, and a row refused by the
    // system's own checks must not, because `Authenticate` returns before it reaches the verifier.
    EXPECT_EQ(log_.CountErrors("the path check refused") > 0, c.byPathCheck) << log_.Text();
  }
}

// Chains both checks accept, next to the refused ones above.
TEST_F(TlsClientAdapterTest, AcceptsWhatBothChecksAccept) {
  const Chains m(*pki);
  const Identity pathOne = Issue(Chains::Pathlen("Path one", 1), &pki->ca);
  const Identity belowPathOne = Issue(Chains::Ca("Below path one"), &pathOne);
  const Identity onlyLocalhost =
      Issue(Chains::Constrained("Only localhost", "permitted;DNS:localhost"), &pki->ca);
  // Same validity window as in the rejecting test, but the clock is set to the last valid second
  // itself, not one past it.
  ServedChain endsNow = m.Usual(Chains::Leaf().Valid(-3600, 3600));
  const std::time_t endOfLeaf = NotAfter(endsNow.leaf.certificate);

  const ChainCase cases[] = {
      {"leaf at exactly its notAfter second", endsNow, "localhost", endOfLeaf},
      {"permitted DNS subtree matched",
       m.Below({&onlyLocalhost}, Chains::Leaf("localhost", "DNS:localhost")), "localhost"},
      {"pathlen 1 with one intermediate below", m.Below({&belowPathOne, &pathOne}, Chains::Leaf()),
       "localhost"},
      {"wildcard leaf", m.Usual(Chains::Leaf("wild", "DNS:*.zuq.test")), "www.zuq.test"},
      {"address among the alternative names", m.Usual(Chains::Leaf()), "127.0.0.1"},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    // Returns once `Connected` is seen. The events are copied before the connection is stopped, so
    // the closing ones play no part.
    auto events = Serve(c, "Connected");
    EXPECT_EQ(std::count(events.begin(), events.end(), "Connected"), 1) << log_.Text();
    // A refusal by either check is logged as an error, so a count of zero shows that neither
    // objected.
    EXPECT_EQ(log_.CountErrors(), 0) << log_.Text();
  }
}

}  // namespace
}  // namespace Zuq::Comm
