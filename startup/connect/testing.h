#pragma once

// For tests that sign in through the connection manager against the development venue server:
// the local account made known to the server, and frames of game time paced with a short real
// sleep, so the network threads make progress.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "devserver/server.h"
#include "engine/world.h"
#include "startup/auth/user_information.h"

namespace ConnectTesting {

// Registers the world's local account (made on first use) with the server under `uid`.
inline void RegisterLocalAccount(Zuq::DevServer::VenueServer& server, Zuq::Engine::World& world,
                                 std::int64_t uid) {
  const auto user = UserInformation::GetLocalUserInformation(world);
  Zuq::DevServer::Account account;
  std::copy(user.Guid().begin(), user.Guid().end(), account.guid.begin());
  std::copy(user.Key().begin(), user.Key().end(), account.key.begin());
  account.uid = uid;
  account.display_name = user.PlayerName();
  server.AddAccount(account);
}

inline void Frame(Zuq::Engine::World& world) {
  world.Step();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Frames until `done` holds; false when it still does not after `limit` of real time.
inline bool StepUntil(Zuq::Engine::World& world, const std::function<bool()>& done,
                      std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Frame(world);
  }
  return true;
}

}  // namespace ConnectTesting
