#pragma once

// For tests that sign in through the connection manager against the development venue server:
// the local account made known to the server, the account service's token "t1" with its account,
// and frames of game time paced with a short real sleep, so the network threads make progress.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "comm/base64.h"
#include "devserver/server.h"
#include "engine/world.h"
#include "startup/auth/user_information.h"

namespace ConnectTesting {

// The account service's shared key the tests configure (the bytes a0 .. bf).
inline const std::string kCommonKeyBase64 = "oKGio6SlpqeoqaqrrK2ur7CxsrO0tba3uLm6u7y9vr8=";

// The web token "t1" of the account service: the user it names and the IV it is sent with.
inline constexpr std::int64_t kTokenUid = 21;
inline constexpr const char* kToken = "t1";
inline constexpr std::array<std::uint8_t, 16> kTokenIv{0, 1, 2,  3,  4,  5,  6,  7,
                                                       8, 9, 10, 11, 12, 13, 14, 15};

// The encoded token the login page hands over for a token text of the account service.
inline std::string EncodedToken(const std::string& text = kToken) {
  const std::string json =
      nlohmann::json{{"token", text}, {"iv", Zuq::Comm::Base64::Encode(kTokenIv)}}.dump();
  return Zuq::Comm::Base64::Encode(std::vector<std::uint8_t>(json.begin(), json.end()));
}

// The account of the token "t1", as the login server knows it (GUID and key are the base
// record's 16 ASCII characters).
inline Zuq::DevServer::Account TokenAccount() {
  Zuq::DevServer::Account account;
  const std::string guid = "0123456789abcdef", key = "fedcba9876543210";
  std::copy(guid.begin(), guid.end(), account.guid.begin());
  std::copy(key.begin(), key.end(), account.key.begin());
  account.uid = kTokenUid;
  account.display_name = "Tester";
  return account;
}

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
