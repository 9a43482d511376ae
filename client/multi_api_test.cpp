#include "client/multi_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "comm/testing/loopback_server.h"
#include "comm/testing/test_decoder.h"

namespace ZuqgNetworkClient {
namespace {

using namespace std::chrono_literals;
namespace M = Zuqg::Protocol::Multi;

// The plain binding against a peer that answers with bare response headers: the hello and the
// idol request go out in their wire form and each answer completes its own request.
TEST(MultiApiTest, HelloAndIdolAreAnsweredByTheirOwnReplies) {
  Zuq::Comm::Testing::LoopbackServer server;
  auto session = Session::Make<InternalApi::MultiAPI>();
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> seen;
  const auto add = [&](std::string entry) {
    std::lock_guard guard(mutex);
    seen.push_back(std::move(entry));
    changed.notify_all();
  };
  const auto waitFor = [&](std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return seen.size() >= count; });
  };
  session->Connect(server.Address(), server.Port(), [&](bool ok) { add(ok ? "up" : "down"); });
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(waitFor(1));

  const std::vector<std::uint8_t> token(16, 0xAB);
  session->Hello(token, [&](std::shared_ptr<const M::HelloResponse> answer) {
    add(answer ? "hello " + std::to_string(answer->Timestamp()) : "hello none");
  });
  // Framed twice around: command 1, id 1, then the 16 token bytes.
  std::vector<std::uint8_t> hello = server.Read(32);
  ASSERT_EQ(hello.size(), 32u);
  const std::vector<std::uint8_t> header(hello.begin() + 2, hello.begin() + 12);
  EXPECT_EQ(header, (std::vector<std::uint8_t>{0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(hello.begin() + 12, hello.begin() + 28), token);
  server.Write(Zuq::Comm::Testing::ResponseFrame(1, 1));
  ASSERT_TRUE(waitFor(2));

  session->Idol([&](std::shared_ptr<const M::IdolResponse> answer) {
    add(answer ? "idol " + std::to_string(answer->Timestamp()) : "idol none");
  });
  const std::vector<std::uint8_t> idol = server.Read(16);
  ASSERT_EQ(idol.size(), 16u);
  EXPECT_EQ(std::vector<std::uint8_t>(idol.begin() + 2, idol.begin() + 12),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0}));
  server.Write(Zuq::Comm::Testing::ResponseFrame(0, 2));
  ASSERT_TRUE(waitFor(3));
  std::lock_guard guard(mutex);
  EXPECT_EQ(seen, (std::vector<std::string>{"up", "hello 1", "idol 2"}));
}

}  // namespace
}  // namespace ZuqgNetworkClient
