// Long runs, labelled soak (run by hand): 200 loopback clients in one area, each sending its
// position every 200 ms for 30 s while the server ticks at 200 ms: every frame must arrive (frame
// numbers without a gap, at the full count of users) and the process's resident memory must not
// grow; and a million requests over one connection, which must not grow it either.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "devserver/test_support.h"

namespace Zuq::DevServer {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

long ResidentKib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Client {
  std::int64_t uid;
  std::unique_ptr<RawClient> api;
  std::unique_ptr<RawClient> rt;
  float x, z;
  std::int64_t frames = 0;
  std::int64_t gaps = 0;
  std::int64_t short_frames = 0;
  std::optional<std::int16_t> last_number;
};

TEST(Soak, TwoHundredClientsForThirtySeconds) {
  constexpr int kClients = 200;
  constexpr auto kRun = 30s;
  constexpr auto kPeriod = 200ms;
  ServerOptions o = TestOptions();
  o.tick = kPeriod;
  o.record = false;
  o.accounts.clear();
  for (int i = 0; i < kClients; ++i) o.accounts.push_back(TestAccount(1000 + i));
  VenueServer server(o);

  std::vector<Client> clients;
  for (int i = 0; i < kClients; ++i) {
    Client c;
    c.uid = 1000 + i;
    c.api = RawApiSession(server, TestAccount(c.uid));
    c.rt = RawRealtimeSession(server, RawEnterLobby(*c.api, 1, 2));
    c.x = static_cast<float>(i % 20);
    c.z = static_cast<float>(i / 20);
    clients.push_back(std::move(c));
  }

  std::vector<pollfd> fds;
  for (auto& c : clients) fds.push_back({c.rt->fd(), POLLIN, 0});
  auto read_ready = [&](int timeout_ms) {
    if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      Client& c = clients[i];
      for (const Bytes& m : c.rt->Drain()) {
        Reader r(m);
        r.Raw(11);
        std::int16_t number = r.I16();
        if (c.last_number && number != static_cast<std::int16_t>(*c.last_number + 1)) ++c.gaps;
        c.last_number = number;
        // Once everyone has moved into the grid, each frame lists the 176 nearest of the 199.
        if (m.size() != 44u + 176u * 28u) ++c.short_frames;
        ++c.frames;
      }
    }
  };

  std::int64_t positions_sent = 0;
  long rss_start = 0;
  auto start = Clock::now();
  auto next_send = start;
  std::int16_t counter = 0;
  while (Clock::now() - start < kRun) {
    auto now = Clock::now();
    if (now >= next_send) {
      for (auto& c : clients) {
        c.rt->SendMessage(PositionPacket(positions_sent + 10, c.x, 0, c.z, 0, 0, counter, 3));
        ++positions_sent;
      }
      ++counter;
      next_send += kPeriod;
    }
    if (!rss_start && now - start >= 2s) {
      rss_start = ResidentKib();
      for (auto& c : clients) c.short_frames = 0;  // early frames may precede everyone's move
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_send - Clock::now());
    read_ready(static_cast<int>(std::max<std::int64_t>(0, wait.count())));
  }
  long rss_end = ResidentKib();
  read_ready(50);
  ServerStats stats = server.stats();

  std::int64_t received = 0, gaps = 0, short_frames = 0, fewest = INT64_MAX, lost = 0;
  for (const auto& c : clients) {
    // Frame numbers count from 0 on each connection: the last one says how many were sent before.
    if (!c.last_number || c.frames != *c.last_number + 1) ++lost;
    received += c.frames;
    gaps += c.gaps;
    short_frames += c.short_frames;
    fewest = std::min(fewest, c.frames);
  }
  std::printf("soak: %d clients, %lld positions sent, %llu received by the server\n", kClients,
              static_cast<long long>(positions_sent),
              static_cast<unsigned long long>(stats.rt_positions_received));
  std::printf(
      "soak: %llu frames sent by the server, %lld received, %lld gaps, fewest per client %lld\n",
      static_cast<unsigned long long>(stats.rt_frames_sent), static_cast<long long>(received),
      static_cast<long long>(gaps), static_cast<long long>(fewest));
  std::printf("soak: resident memory %ld KiB after warm-up, %ld KiB at the end\n", rss_start,
              rss_end);

  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(short_frames, 0);
  EXPECT_GE(fewest, 140);  // 150 ticks in 30 s, less a few at the edges
  EXPECT_EQ(static_cast<std::uint64_t>(positions_sent), stats.rt_positions_received);
  // Every frame the server sent was read, less those still in flight at the end.
  EXPECT_LE(stats.rt_frames_sent - static_cast<std::uint64_t>(received),
            static_cast<std::uint64_t>(kClients));
  EXPECT_LT(rss_end - rss_start, 16 * 1024);
}

// As venue-server runs: nothing recorded. Requests go out in batches of a thousand, each batch's
// answers read before the next, so the client never holds more than a batch.
TEST(Soak, AMillionRequestsOverOneConnection) {
  constexpr int kRequests = 1'000'000;
  constexpr int kBatch = 1000;
  constexpr std::int16_t kCheckAlive = 0x0090;
  ServerOptions o = TestOptions();
  o.record = false;
  VenueServer server(o);
  auto api = RawApiSession(server, TestAccount(11));
  Bytes batch;
  for (int i = 0; i < kBatch; ++i) {
    Bytes one = FrameMessage(RequestBytes(kCheckAlive, 100 + i));
    batch.insert(batch.end(), one.begin(), one.end());
  }
  std::int64_t answered = 0;
  long rss_start = 0;
  for (int sent = 0; sent < kRequests; sent += kBatch) {
    if (sent == 20 * kBatch) rss_start = ResidentKib();  // after the buffers have grown
    api->Send(batch);
    for (int got = 0; got < kBatch; ++got) {
      auto answer = api->Receive(5s);
      ASSERT_TRUE(answer) << "no answer after " << answered;
      ASSERT_EQ(ParseResponse(*answer).command, kCheckAlive);
      ++answered;
    }
  }
  long rss_end = ResidentKib();
  std::printf("soak: %lld requests answered; resident memory %ld KiB, then %ld KiB\n",
              static_cast<long long>(answered), rss_start, rss_end);
  EXPECT_EQ(answered, kRequests);
  EXPECT_LT(rss_end - rss_start, 4 * 1024);
}

}  // namespace
}  // namespace Zuq::DevServer
