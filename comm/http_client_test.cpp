#include "comm/http_client.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/testing/log_capture.h"
#include "comm/testing/loopback_server.h"
#include "comm/testing/test_pki.h"
#include "comm/testing/tls_test_server.h"

namespace Zuq::Comm {
namespace {

using Testing::LoopbackServer;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

std::string Text(const IO::ByteString& bytes) {
  return Text(bytes.ToArray());
}

std::string RequestText(const std::string& method, const std::string& path, int port) {
  return method + " " + path +
         " HTTP/1.1\r\n"
         "User-Agent: Mozilla/5.0 (TessaranRuntime IO)\r\n"
         "Host: 127.0.0.1:" +
         std::to_string(port) +
         "\r\n"
         "Content-Length: 0\r\n"
         "\r\n";
}

// Collects the results of requests, in the order they arrive, with the thread that got each.
// Declared before the client in a test, so that it outlives the client's worker.
class Results {
 public:
  HttpRequest::Callback Callback() {
    return [this](HttpClient&, const HttpResult& result) {
      // Notified under the lock: a waiter that returns may end the test and destroy this
      // while a notification after the unlock would still be touching it.
      std::lock_guard lock(mutex_);
      results_.push_back(result);
      threads_.push_back(std::this_thread::get_id());
      changed_.notify_all();
    };
  }
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return results_.size() >= count; });
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return results_.size();
  }
  HttpResult At(std::size_t i) const {
    std::lock_guard lock(mutex_);
    return results_.at(i);
  }
  std::thread::id ThreadOf(std::size_t i) const {
    std::lock_guard lock(mutex_);
    return threads_.at(i);
  }
  // "200 body" for a response, the failure's name otherwise.
  std::string Describe(std::size_t i) const {
    const HttpResult result = At(i);
    if (result.IsLeft()) return ToString(result.Left().Get());
    return std::to_string(result.Right().Get().Status) + " " + Text(result.Right().Get().Body);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<HttpResult> results_;
  std::vector<std::thread::id> threads_;
};

class HttpClientTest : public ::testing::Test {
 protected:
  Testing::LogCapture log_;
  LoopbackServer server_;
  Results results_;
  std::shared_ptr<HttpClient> client_ =
      HttpClient::Create("127.0.0.1", server_.Port(), false, false);

  // Accepts when asked, then checks that the server receives exactly the request for `path`.
  void ExpectRequest(const std::string& path, bool accept) {
    if (accept) {
      ASSERT_TRUE(server_.Accept());
    }
    const std::string expected = RequestText("GET", path, server_.Port());
    EXPECT_EQ(Text(server_.Read(expected.size())), expected);
  }
};

TEST_F(HttpClientTest, SendsTheExactRequestAndJoinsAResponseSplitOverChunks) {
  client_->Get("/a?b=1").Execute(results_.Callback());
  ExpectRequest("/a?b=1", true);
  server_.Write(Bytes("HTTP/1.1 200 OK\r\nContent-"));
  server_.Write(Bytes("Length: 5\r\n\r\nhe"));
  server_.Write(Bytes("llo"));
  ASSERT_TRUE(results_.WaitFor(1));
  EXPECT_EQ(results_.Describe(0), "200 hello");
  EXPECT_NE(results_.ThreadOf(0), std::this_thread::get_id());  // the worker's thread

  // Kept alive: the next request goes over the same connection.
  client_->Get("/next").Execute(results_.Callback());
  ExpectRequest("/next", false);
  server_.Write(Bytes("HTTP/1.1 204 No Content\r\n\r\n"));
  ASSERT_TRUE(results_.WaitFor(2));
  EXPECT_EQ(results_.Describe(1), "204 ");
  client_->Dispose();  // joins the worker, which logs after it delivers
  EXPECT_EQ(results_.Count(), 2u);
  EXPECT_EQ(log_.Count("Connection keep alive"), 2);
}

TEST_F(HttpClientTest, ConnectionCloseMakesTheNextRequestReconnect) {
  client_->Get("/1").Execute(results_.Callback());
  ExpectRequest("/1", true);
  server_.Write(Bytes("HTTP/1.1 200 OK\r\nconnection: Close\r\nContent-Length: 1\r\n\r\na"));
  ASSERT_TRUE(results_.WaitFor(1));
  EXPECT_EQ(results_.Describe(0), "200 a");
  EXPECT_TRUE(server_.ReadToEnd().empty());  // the client closed the connection
  EXPECT_TRUE(log_.WaitFor("Connection close"));

  client_->Get("/2").Execute(results_.Callback());
  ExpectRequest("/2", true);  // a new connection
  server_.Write(Bytes("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb"));
  ASSERT_TRUE(results_.WaitFor(2));
  EXPECT_EQ(results_.Describe(1), "200 b");
}

TEST_F(HttpClientTest, RequestsMadeWhileOneIsInFlightWaitTheirTurn) {
  // All three are told before the connection is even up.
  client_->Get("/1").Execute(results_.Callback());
  client_->Get("/2").Execute(results_.Callback());
  client_->Get("/3").Execute(results_.Callback());
  ExpectRequest("/1", true);
  server_.Write(Bytes("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"));
  ExpectRequest("/2", false);
  // Close-delimited: the body ends with the connection, and the third request reconnects.
  server_.Write(Bytes("HTTP/1.0 200 OK\r\n\r\ntwo"));
  server_.Close();
  ExpectRequest("/3", true);
  server_.Write(Bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n3\r\n0\r\n\r\n"));
  ASSERT_TRUE(results_.WaitFor(3));
  EXPECT_EQ(results_.Describe(0), "200 1");
  EXPECT_EQ(results_.Describe(1), "200 two");
  EXPECT_EQ(results_.Describe(2), "200 3");
}

TEST_F(HttpClientTest, FailuresEachEndTheirRequestOnce) {
  // Not HTTP at all.
  client_->Get("/1").Execute(results_.Callback());
  ExpectRequest("/1", true);
  server_.Write(Bytes("SSH-2.0-OpenSSH_9.2\r\n"));
  ASSERT_TRUE(results_.WaitFor(1));
  EXPECT_EQ(results_.Describe(0), "UnknownResponse");
  EXPECT_TRUE(server_.ReadToEnd().empty());

  // Cut off in the middle of the body.
  client_->Get("/2").Execute(results_.Callback());
  ExpectRequest("/2", true);
  server_.Write(Bytes("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"));
  server_.Close();
  ASSERT_TRUE(results_.WaitFor(2));
  EXPECT_EQ(results_.Describe(1), "Disconnected");

  // Nothing listening.
  Results refused;
  auto nowhere = HttpClient::Create("127.0.0.1", Testing::ClosedPort(), false, false);
  nowhere->Get("/").Execute(refused.Callback());
  ASSERT_TRUE(refused.WaitFor(1));
  EXPECT_EQ(refused.Describe(0), "Error");
  nowhere->Dispose();
  EXPECT_EQ(refused.Count(), 1u);
  EXPECT_EQ(results_.Count(), 2u);
}

TEST_F(HttpClientTest, ARequestPastItsDeadlineTimesOutAndTheNextOneReconnects) {
  auto clock = std::make_shared<FakeClock>();
  auto timers = std::make_shared<TimerService>(clock);
  auto timed = HttpClient::Create("127.0.0.1", server_.Port(), false, false);
  timed->Timers = timers;
  timed->RequestTimeout = std::chrono::milliseconds(5000);

  timed->Get("/slow").Execute(results_.Callback());
  ExpectRequest("/slow", true);  // sent, so its deadline is armed
  clock->Advance(std::chrono::milliseconds(4999));
  timers->Sync();
  clock->Advance(std::chrono::milliseconds(1));
  timers->Sync();
  ASSERT_TRUE(results_.WaitFor(1));
  EXPECT_EQ(results_.Describe(0), "Timeout");
  EXPECT_TRUE(server_.ReadToEnd().empty());  // the connection was given up

  // A late answer on the old connection is gone with it; the next request starts afresh.
  timed->Get("/fast").Execute(results_.Callback());
  ExpectRequest("/fast", true);
  server_.Write(Bytes("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  ASSERT_TRUE(results_.WaitFor(2));
  EXPECT_EQ(results_.Describe(1), "200 ok");
  timed->Dispose();
}

TEST_F(HttpClientTest, DisposeEndsEveryWaitingRequest) {
  client_->Get("/1").Execute(results_.Callback());
  client_->Get("/2").Execute(results_.Callback());
  ExpectRequest("/1", true);
  client_->Dispose();
  ASSERT_TRUE(results_.WaitFor(2));
  EXPECT_EQ(results_.Describe(0), "Disconnected");
  EXPECT_EQ(results_.Describe(1), "Disconnected");
  // After Dispose a request fails at once rather than being lost.
  client_->Get("/3").Execute(results_.Callback());
  ASSERT_TRUE(results_.WaitFor(3));
  EXPECT_EQ(results_.Describe(2), "Disconnected");
}

TEST_F(HttpClientTest, PollingRunsTheCallbackOnThePollingThread) {
  client_->UsePolling = true;
  client_->Get("/p").Execute(results_.Callback());
  ExpectRequest("/p", true);
  server_.Write(Bytes("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\np"));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (results_.Count() == 0 && std::chrono::steady_clock::now() < limit) {
    client_->Polling();
    std::this_thread::yield();
  }
  ASSERT_EQ(results_.Count(), 1u);
  EXPECT_EQ(results_.Describe(0), "200 p");
  EXPECT_EQ(results_.ThreadOf(0), std::this_thread::get_id());
}

TEST_F(HttpClientTest, ReceiverIsToldTheResult) {
  struct Receiver : ActorRef {
    using ActorRef::Tell;
    void Tell(ActorRefPtr, Msg message) override {
      Match(message).Case<HttpResult>([&](const HttpResult& r) {
        std::lock_guard lock(mutex);
        status = r.IsRight() ? r.Right().Get().Status : -1;
        changed.notify_all();
      });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int status = 0;
  };
  auto receiver = std::make_shared<Receiver>();
  client_->Get("/r").Execute(receiver);
  ExpectRequest("/r", true);
  server_.Write(Bytes("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n"));
  std::unique_lock lock(receiver->mutex);
  ASSERT_TRUE(receiver->changed.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return receiver->status != 0; }));
  EXPECT_EQ(receiver->status, 201);
}

TEST(HttpClientV6Test, TheSocketFollowsTheAddressFamilyChosen) {
  LoopbackServer server(true);
  Results results;
  // No IPv4 address: the first of any family is taken, and an IPv6 socket connects to it.
  auto client = HttpClient::Create("::1", server.Port(), false, false);
  client->Get("/6").Execute(results.Callback());
  ASSERT_TRUE(server.Accept());
  const std::string expected =
      "GET /6 HTTP/1.1\r\nUser-Agent: Mozilla/5.0 (TessaranRuntime IO)\r\n"
      "Host: [::1]:" +
      std::to_string(server.Port()) + "\r\nContent-Length: 0\r\n\r\n";
  EXPECT_EQ(Text(server.Read(expected.size())), expected);
  server.Write(Bytes("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  ASSERT_TRUE(results.WaitFor(1));
  EXPECT_EQ(results.Describe(0), "200 ");
}

TEST_F(HttpClientTest, DisposeFromACallbackEndsTheWorkerAfterIt) {
  client_->Get("/1").Execute([&](HttpClient& c, const HttpResult& result) {
    c.Dispose();
    results_.Callback()(c, result);
  });
  client_->Get("/2").Execute(results_.Callback());
  ExpectRequest("/1", true);
  server_.Write(Bytes("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"));
  ASSERT_TRUE(results_.WaitFor(2));
  EXPECT_EQ(results_.Describe(0), "200 1");
  EXPECT_EQ(results_.Describe(1), "Disconnected");  // never sent
  EXPECT_TRUE(server_.ReadToEnd().empty());
}

TEST(HttpsClientTest, SpeaksThroughTheTlsAdapter) {
  Testing::LogCapture log;
  const Testing::TestPki pki = Testing::TestPki::Make();
  CertStore::Add(pki.ca.certificate);
  // The test server greets with a response right after the handshake and then echoes.
  Testing::TlsTestServer server({pki.leaf,
                                 {pki.intermediate.certificate},
                                 "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure"});
  Results results;
  auto client = HttpClient::Https("localhost", server.Port(), false);
  client->Get("/s").Execute(results.Callback());
  ASSERT_TRUE(results.WaitFor(1));
  EXPECT_EQ(results.Describe(0), "200 secure");
  const std::string request = server.WaitForReceived(20);
  EXPECT_EQ(request.substr(0, 20), "GET /s HTTP/1.1\r\nUse");
  EXPECT_EQ(log.Count("Pick up IPV4 address"), 1);
  client->Dispose();
}

}  // namespace
}  // namespace Zuq::Comm
