#pragma once

// Settings of the account web service: the key shared with it, which decrypts the user's record,
// and the fetch's time limit. The key defaults to the build's configured value (CMake
// ZUQ_COMMON_KEY, Base64 of 32 bytes, empty unless given); a program may replace it. Every copy
// of the client carries the same key, so it hides the record from casual reading but is no
// secret of this user: the record's protection is the TLS of the fetch. It is never logged.

#include <chrono>
#include <cstddef>
#include <string>

namespace Zuq::Engine {
class World;
}

namespace Auth {

struct AccountService {
  static constexpr std::size_t kBodyCap = 64 * 1024;

  std::string commonKey = BuildCommonKey();
  std::chrono::milliseconds fetchTimeout{30'000};

  static AccountService& Of(Zuq::Engine::World& world);
  static std::string BuildCommonKey();
};

}  // namespace Auth
