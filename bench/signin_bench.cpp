// Sign-in to in-room with all three connections inside TLS, against the development server on
// loopback: the login, the API hello and the lobby, then the real-time hello, each over a TLS
// handshake of its own. Beside it, in the same run and against the same server, one handshake of
// `openssl s_client` (the process included, as one would measure it by hand): "x_s_client" is our
// median over its median, and three handshakes are the floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/measure.h"
#include "client/network_client.h"
#include "client/test_support.h"
#include "comm/cert_store.h"
#include "devserver/server.h"
#include "protocol/responses.h"

namespace {

using namespace ZuqgNetworkClient;
using Zuq::DevServer::Role;
using Zuq::DevServer::ServerOptions;
using Zuq::DevServer::VenueServer;
using Clock = std::chrono::steady_clock;

ServerOptions TlsOptions() {
  ServerOptions options;
  options.accounts = {testing::DefaultAccount()};
  options.tick = std::chrono::milliseconds(0);
  options.areas = {{7, 100, false}};
  options.login_tls = options.api_tls = options.rt_tls = true;
  return options;
}

// Steps the world until `done` holds, yielding between frames; false after 10 s.
template <class Done>
bool StepUntil(testing::ClientWorld& w, Done done) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    w.world.Step();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Seconds of one `openssl s_client` run that connects, completes its handshake and quits.
double SClientSeconds(const VenueServer& server) {
  const std::string command = "openssl s_client -connect " + server.host() + ":" +
                              std::to_string(server.port(Role::Login)) +
                              " -brief </dev/null >/dev/null 2>&1";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const std::chrono::duration<double> took = Clock::now() - start;
  return status == 0 ? took.count() : -1;
}

void TlsSignInToRoom(benchmark::State& state) {
  VenueServer server(TlsOptions());
  Zuq::Comm::CertStore::Add(Zuq::Comm::ParseCertificateDer(server.pki()->root_der()));
  std::vector<double> ours;
  Zuq::Bench::AllocationsPerOperation allocations(state);  // every thread's, set-up included
  for (auto _ : state) {
    testing::ClientWorld w(server);
    w.client.UseSsl = true;
    const auto start = Clock::now();
    const auto login = w.client.LoginAsFuture2();
    if (!StepUntil(w, [&] { return login->IsComplete(); }) ||
        !Zuqg::Protocol::ResponseExtensions::IsSuccess(login->Response().Response)) {
      state.SkipWithError("login failed");
      return;
    }
    const auto room = w.client.EnterRoomAsFuture2(7);
    if (!StepUntil(w, [&] { return room->IsComplete(); }) ||
        !Zuqg::Protocol::ResponseExtensions::IsSuccess(room->Response().Response)) {
      state.SkipWithError("room entry failed");
      return;
    }
    const std::chrono::duration<double> took = Clock::now() - start;
    state.SetIterationTime(took.count());
    ours.push_back(took.count());
  }
  std::vector<double> sClient;
  for (std::size_t i = 0; i < std::max<std::size_t>(ours.size(), 5); ++i) {
    const double seconds = SClientSeconds(server);
    if (seconds < 0) {
      state.SkipWithError("openssl s_client failed");
      return;
    }
    sClient.push_back(seconds);
  }
  state.counters["ms"] = Median(ours) * 1e3;
  state.counters["s_client_ms"] = Median(sClient) * 1e3;
  state.counters["x_s_client"] = Median(ours) / Median(sClient);
}
BENCHMARK(TlsSignInToRoom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
