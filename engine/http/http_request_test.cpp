// HTTP requests over the scripted transport: delivery in the platform phase, dispose, the log's
// host-only failure lines, and a routine awaiting a request.

#include "engine/http/http_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/http/scripted_transport.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

using ::testing::ElementsAre;

class HttpRequestTest : public ::testing::Test {
 protected:
  HttpRequestTest() {
    auto owned = std::make_unique<ScriptedTransport>();
    transport_ = owned.get();
    Http::Install(world_, std::move(owned));
  }
  World world_;
  ScriptedTransport* transport_;
};

TEST_F(HttpRequestTest, AScriptedResultArrivesAfterItsFrames) {
  transport_->Script("https://a.test/x", {HttpOutcome::Success, 200, "hello", {}}, 2);
  HttpRequest request = HttpRequest::Get(world_, "https://a.test/x");
  world_.Step();
  EXPECT_FALSE(request.IsComplete());
  world_.Step();
  ASSERT_TRUE(request.IsComplete());
  EXPECT_EQ(request.Outcome(), HttpOutcome::Success);
  EXPECT_EQ(request.Status(), 200);
  EXPECT_EQ(request.Body(), "hello");
  EXPECT_THAT(transport_->Requests(), ElementsAre("https://a.test/x"));
  EXPECT_EQ(Http::Of(world_).InFlight(), 0u);
}

TEST_F(HttpRequestTest, DisposeAndDestructionAbortAndAreLogged) {
  transport_->Script("https://a.test/slow", {HttpOutcome::Success, 200, "late", {}}, 10);
  HttpRequest disposed = HttpRequest::Get(world_, "https://a.test/slow");
  { HttpRequest dropped = HttpRequest::Get(world_, "https://a.test/slow"); }
  disposed.Dispose();
  EXPECT_TRUE(disposed.IsComplete()) << "nothing waits for ever on a disposed request";
  EXPECT_EQ(disposed.Outcome(), HttpOutcome::ConnectionError);
  EXPECT_EQ(disposed.Error(), "aborted");
  EXPECT_THAT(transport_->Cancels(), ElementsAre("https://a.test/slow", "https://a.test/slow"));
  world_.StepFrames(12);
  EXPECT_EQ(disposed.Error(), "aborted");
  EXPECT_EQ(transport_->Pending(), 0u);
}

TEST_F(HttpRequestTest, FailuresLogTheHostOnly) {
  transport_->Script("https://api.test:8443/fetch/TOKEN?t=SECRET",
                     {HttpOutcome::ConnectionError, 0, {}, "refused"});
  transport_->Script("https://api.test/p?t=SECRET", {HttpOutcome::ProtocolError, 404, "no", {}});
  HttpRequest a = HttpRequest::Get(world_, "https://api.test:8443/fetch/TOKEN?t=SECRET");
  HttpRequest b = HttpRequest::Get(world_, "https://api.test/p?t=SECRET");
  world_.Step();
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Warning, "HTTP GET to api.test failed: refused"));
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Warning, "HTTP GET to api.test answered 404"));
  EXPECT_FALSE(world_.Log().Contains(LogLevel::Warning, "SECRET"));
  EXPECT_FALSE(world_.Log().Contains(LogLevel::Warning, "TOKEN"));
}

TEST_F(HttpRequestTest, ARoutineAwaitsARequest) {
  transport_->Script("http://a.test/", {HttpOutcome::Success, 200, "body", {}}, 3);
  std::string got;
  auto fetch = [](std::string& out) -> Routine {
    HttpRequest request = HttpRequest::Get("http://a.test/");
    co_await request;
    out = request.Body();
  };
  SceneObject& host = world_.CreateObject("Host");
  struct Host : Component {};
  host.AddComponent<Host>().StartRoutine(fetch(got));
  world_.StepFrames(2);
  EXPECT_EQ(got, "");
  world_.Step();
  EXPECT_EQ(got, "body");
}

TEST(UrlHost, TakesTheHostOutOfAUrl) {
  struct Case {
    const char* url;
    const char* host;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"https://127.0.0.1:8443/a?t=SECRET", "127.0.0.1"},
           {"http://user:pw@host.test/x", "host.test"},
           {"https://[::1]:443/x", "::1"},
           {"https://host.test?q=1", "host.test"},
           {"host.test/x", "host.test"},
       }) {
    EXPECT_EQ(UrlHost(c.url), c.host) << c.url;
  }
}

}  // namespace
}  // namespace Zuq::Engine
