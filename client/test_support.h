#pragma once

// What the client's loopback tests share: a place to collect outcomes from other threads and wait
// for them with a bound, the test accounts' credentials as the client sends them, and a world
// with one network client signed up for the test server.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "client/network_client.h"
#include "devserver/server.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"

namespace ZuqgNetworkClient::testing {

using namespace std::chrono_literals;
using Zuq::DevServer::Account;
using Zuq::DevServer::EventKind;
using Zuq::DevServer::Fault;
using Zuq::DevServer::Reply;
using Zuq::DevServer::Role;
using Zuq::DevServer::ServerOptions;
using Zuq::DevServer::VenueServer;
namespace A = ::Zuqg::Protocol::Api;

inline constexpr auto kWait = std::chrono::seconds(5);  // real time any one step may take

// One value handed over from another thread, at most once.
template <class T>
class Slot {
 public:
  void Set(T value) {
    std::lock_guard guard(mutex_);
    if (!value_) value_ = std::move(value);
    ++sets_;
    changed_.notify_all();
  }
  // Waits (bounded, real time) for the value.
  std::optional<T> Wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kWait, [&] { return value_.has_value(); });
    return value_;
  }
  int Sets() const {
    std::lock_guard guard(mutex_);
    return sets_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<T> value_;
  int sets_ = 0;
};

inline std::vector<std::uint8_t> ToVector(const Zuq::DevServer::Token& token) {
  return {token.begin(), token.end()};
}

// The account a test's one client signs in with, unless it names another.
inline const Zuq::DevServer::Account& DefaultAccount() {
  static const Zuq::DevServer::Account account = Zuq::DevServer::MakeTestAccount(42);
  return account;
}

// A test server for `accounts` that sends its real-time frames only when a test asks and keeps
// what it saw for the test to read.
inline ServerOptions LoopbackOptions(std::vector<Account> accounts = {DefaultAccount()}) {
  ServerOptions options;
  options.record = true;
  options.accounts = std::move(accounts);
  options.tick = std::chrono::milliseconds(0);
  return options;
}

// Waits (bounded, real time) until the condition holds, without stepping frames.
inline bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline Zuq::Engine::WorldOptions RealTime() {
  Zuq::Engine::WorldOptions options;
  options.clock = std::make_unique<Zuq::Engine::SystemClock>();
  return options;
}

// Runs a frame of each world in turn until `done` holds, waiting for the network between them
// (bounded, real time).
inline bool StepWorldsUntil(std::initializer_list<Zuq::Engine::World*> worlds,
                            const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    for (auto* world : worlds) world->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Points the client's connection settings at the test server's login port, signing in as
// `account`.
inline void PointAt(NetworkClient& client, Zuq::DevServer::VenueServer& server,
                    const Zuq::DevServer::Account& account = DefaultAccount()) {
  client.ServerAddress = server.host();
  client.ServerPort = server.port(Zuq::DevServer::Role::Login);
  client.Guid = ToVector(account.guid);
  client.Key = ToVector(account.key);
  client.RegionId = "JP";
  client.LanguageId = "ja";
}

// A world with one client, signed up for an account of the test server.
struct ClientWorld {
  Zuq::Engine::World world{RealTime()};
  NetworkClient& client;
  std::thread::id mainThread = std::this_thread::get_id();

  explicit ClientWorld(Zuq::DevServer::VenueServer& server, NetworkClientOptions options = {},
                       const Zuq::DevServer::Account& account = DefaultAccount())
      : client(world.CreateObject("Network").AddComponent<NetworkClient>(std::move(options))) {
    PointAt(client, server, account);
  }

  // Runs frames until `done` holds, waiting for the network between them (bounded, real time).
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      world.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

}  // namespace ZuqgNetworkClient::testing
