#pragma once

// What the client's loopback tests share: a place to collect outcomes from other threads and wait
// for them with a bound, and the test accounts' credentials as the client sends them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "devserver/server.h"

namespace ZuqgNetworkClient::testing {

using namespace std::chrono_literals;
inline constexpr auto kWait = std::chrono::seconds(5);  // real time any one step may take

// One value handed over from another thread, at most once.
template <class T>
class Slot {
 public:
  void Set(T value) {
    std::lock_guard guard(_mutex);
    if (!_value) _value = std::move(value);
    ++_sets;
    _changed.notify_all();
  }
  // Waits (bounded, real time) for the value.
  std::optional<T> Wait() const {
    std::unique_lock lock(_mutex);
    _changed.wait_for(lock, kWait, [&] { return _value.has_value(); });
    return _value;
  }
  int Sets() const {
    std::lock_guard guard(_mutex);
    return _sets;
  }

 private:
  mutable std::mutex _mutex;
  mutable std::condition_variable _changed;
  std::optional<T> _value;
  int _sets = 0;
};

inline std::vector<std::uint8_t> ToVector(const Zuq::DevServer::Token& token) {
  return {token.begin(), token.end()};
}

}  // namespace ZuqgNetworkClient::testing
