// Real libcurl against the loopback HTTP/HTTPS test server: outcomes, certificate checks,
// time-out, body cap, redirect limits, host-only failure lines and aborting a transfer.

#include "engine/http/curl_transport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "comm/testing/loopback_server.h"
#include "comm/testing/test_pki.h"
#include "engine/http/testing/http_test_server.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

using Comm::Testing::CertificateRequest;
using Comm::Testing::Issue;
using Comm::Testing::TestPki;
using Testing::HttpTestRoute;
using Testing::HttpTestServer;

const TestPki& Pki() {
  static const TestPki pki = TestPki::Make();
  return pki;
}

// The test CA as a PEM file, removed with the fixture.
class CaFile {
 public:
  CaFile() {
    static std::atomic<int> counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("zuq-http-ca-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".pem");
    Testing::WritePemFile(path_, {Pki().ca.certificate});
  }
  ~CaFile() { std::filesystem::remove(path_); }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

class CurlTransportTest : public ::testing::Test {
 protected:
  void Use(HttpOptions options) {
    options.caFile = ca_.Path();
    auto owned = std::make_unique<CurlTransport>(options);
    transport_ = owned.get();
    Http::Install(world_, std::move(owned));
  }
  void SetUp() override { Use({}); }

  // Runs frames until the request completes; each frame waits for socket activity instead of
  // spinning. Bounded, so a broken transport fails the test rather than hanging it.
  void Await(const HttpRequest& request) {
    for (int i = 0; i < 2000 && !request.IsComplete(); ++i) {
      transport_->WaitForActivity(std::chrono::milliseconds(20));
      world_.Step();
    }
    ASSERT_TRUE(request.IsComplete()) << request.Url();
  }

  static HttpTestServer::Options Tls(Comm::Testing::Identity leaf) {
    return {std::move(leaf), {Pki().intermediate.certificate}};
  }

  CaFile ca_;
  World world_;
  CurlTransport* transport_ = nullptr;
};

TEST_F(CurlTransportTest, OutcomesOfPlainHttp) {
  HttpTestServer server;
  server.Route("/hello", HttpTestRoute::Body("hello"));
  server.Route("/missing", HttpTestRoute::Body("not here", 404));

  HttpRequest ok = HttpRequest::Get(world_, server.Url("/hello"));
  Await(ok);
  EXPECT_EQ(ok.Outcome(), HttpOutcome::Success);
  EXPECT_EQ(ok.Status(), 200);
  EXPECT_EQ(ok.Body(), "hello");

  HttpRequest missing = HttpRequest::Get(world_, server.Url("/missing"));
  Await(missing);
  EXPECT_EQ(missing.Outcome(), HttpOutcome::ProtocolError);
  EXPECT_EQ(missing.Status(), 404);
  EXPECT_EQ(missing.Body(), "not here");

  HttpRequest closed = HttpRequest::Get(
      world_, "http://127.0.0.1:" + std::to_string(Comm::Testing::ClosedPort()) + "/");
  Await(closed);
  EXPECT_EQ(closed.Outcome(), HttpOutcome::ConnectionError);
  EXPECT_EQ(closed.Status(), 0);
  EXPECT_FALSE(closed.Error().empty());
}

TEST_F(CurlTransportTest, HttpsVerifiesThePeerAndTheHostName) {
  HttpTestServer trusted(Tls(Pki().leaf));
  trusted.Route("/a", HttpTestRoute::Body("secure"));
  HttpRequest ok = HttpRequest::Get(world_, trusted.Url("/a"));
  Await(ok);
  EXPECT_EQ(ok.Outcome(), HttpOutcome::Success) << ok.Error();
  EXPECT_EQ(ok.Body(), "secure");

  TestPki other = TestPki::Make();
  HttpTestServer stranger({other.leaf, {other.intermediate.certificate}});
  stranger.Route("/a", HttpTestRoute::Body("x"));
  auto otherName =
      Issue(CertificateRequest("other.test").Names("DNS:other.test"), &Pki().intermediate);
  HttpTestServer misnamed(Tls(otherName));
  misnamed.Route("/a", HttpTestRoute::Body("x"));
  for (HttpTestServer* server : {&stranger, &misnamed}) {
    HttpRequest refused = HttpRequest::Get(world_, server->Url("/a"));
    Await(refused);
    EXPECT_EQ(refused.Outcome(), HttpOutcome::ConnectionError) << server->Url("/a");
    EXPECT_TRUE(server->Requests().empty()) << "nothing was sent to an unverified peer";
  }
}

TEST_F(CurlTransportTest, TimeOutBodyCapAndRedirectLimitEndAsConnectionErrors) {
  HttpOptions tight;
  tight.totalTimeout = std::chrono::milliseconds(200);
  tight.bodyCap = 1024;
  tight.redirectLimit = 2;
  Use(tight);
  HttpTestServer server;
  server.Route("/stall", HttpTestRoute::Stall());
  server.Route("/big", HttpTestRoute::Body(std::string(2048, 'b')));
  server.Route("/fits", HttpTestRoute::Body(std::string(1024, 'f')));
  server.Redirect("/r1", "/r2");
  server.Redirect("/r2", "/r3");
  server.Redirect("/r3", "/fits");
  server.Redirect("/two", "/r3");

  HttpRequest fits = HttpRequest::Get(world_, server.Url("/fits"));
  Await(fits);
  EXPECT_EQ(fits.Outcome(), HttpOutcome::Success);
  HttpRequest twoRedirects = HttpRequest::Get(world_, server.Url("/two"));
  Await(twoRedirects);
  EXPECT_EQ(twoRedirects.Outcome(), HttpOutcome::Success);
  EXPECT_EQ(twoRedirects.Body().size(), 1024u);

  for (const char* path : {"/stall", "/big", "/r1"}) {
    HttpRequest failed = HttpRequest::Get(world_, server.Url(path));
    Await(failed);
    EXPECT_EQ(failed.Outcome(), HttpOutcome::ConnectionError) << path;
  }
}

TEST_F(CurlTransportTest, ARequestsOwnLimitsReplaceTheWorlds) {
  HttpTestServer server;
  server.Route("/fits", HttpTestRoute::Body(std::string(200, 'f')));
  server.Route("/stall", HttpTestRoute::Stall());
  server.Redirect("/moved", "/fits");
  HttpRequestLimits limits{
      .redirectLimit = 0, .bodyCap = 100, .totalTimeout = std::chrono::milliseconds(200)};

  HttpRequest moved = HttpRequest::Get(world, server.Url("/moved"), limits);
  Await(moved);
  EXPECT_EQ(moved.Status(), 302) << "the redirect comes back as it is, not followed";
  EXPECT_EQ(server.Requests(), std::vector<std::string>{"/moved"});
  HttpRequest big = HttpRequest::Get(world, server.Url("/fits"), limits);
  Await(big);
  HttpRequest stalled = HttpRequest::Get(world, server.Url("/stall"), limits);
  Await(stalled);
  EXPECT_EQ(big.Outcome(), HttpOutcome::ConnectionError);
  EXPECT_EQ(big.Error(), "body over 100 bytes");
  EXPECT_EQ(stalled.Outcome(), HttpOutcome::ConnectionError);
  HttpRequest unlimited = HttpRequest::Get(world, server.Url("/fits"));
  Await(unlimited);
  EXPECT_EQ(unlimited.Body().size(), 200u);
}

TEST_F(CurlTransportTest, NoRedirectFromHttpsToHttp) {
  HttpTestServer plain;
  plain.Route("/landing", HttpTestRoute::Body("plain"));
  HttpTestServer secure(Tls(Pki().leaf));
  secure.Redirect("/down", plain.Url("/landing"));
  HttpRequest request = HttpRequest::Get(world_, secure.Url("/down"));
  Await(request);
  EXPECT_EQ(request.Outcome(), HttpOutcome::ConnectionError);
  EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(CurlTransportTest, AFailureLogsTheHostNeverThePathOrQuery) {
  std::string url =
      "https://127.0.0.1:" + std::to_string(Comm::Testing::ClosedPort()) + "/a?t=SECRET";
  HttpRequest request = HttpRequest::Get(world_, url);
  Await(request);
  EXPECT_EQ(request.Outcome(), HttpOutcome::ConnectionError);
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Warning, "HTTP GET to 127.0.0.1 failed"));
  for (const LogEntry& entry : world_.Log().Entries()) {
    EXPECT_EQ(entry.text.find("SECRET"), std::string::npos) << entry.text;
  }
  EXPECT_EQ(request.Error().find("SECRET"), std::string::npos);
}

TEST_F(CurlTransportTest, DisposeMidBodyClosesTheConnection) {
  HttpTestServer server;
  server.Route("/long", HttpTestRoute::Partial(std::string(1000, 'l'), 100));
  HttpRequest request = HttpRequest::Get(world_, server.Url("/long"));
  for (int i = 0; i < 500 && server.Requests().empty(); ++i) {
    transport_->WaitForActivity(std::chrono::milliseconds(10));
    world_.Step();
  }
  ASSERT_TRUE(server.WaitForRequests(1));
  world_.StepFrames(3);
  EXPECT_FALSE(request.IsComplete());
  request.Dispose();
  EXPECT_TRUE(server.WaitForClientClosed());
  EXPECT_EQ(transport_->Running(), 0u);
}

}  // namespace
}  // namespace Zuq::Engine
