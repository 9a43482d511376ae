#pragma once

// Helpers of the bindings' loopback tests.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "comm/packet.h"

namespace Zuqg::Protocol::Bindings::Testing {

// What the callbacks saw, in order, awaited by the test with a bound.
class Events {
 public:
  void Add(std::string event) {
    // Notified under the lock, so a waiter that returns and ends the test never destroys this
    // while the notification is still under way.
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  // Waits until `count` events were seen (five seconds at most); gives them all.
  std::vector<std::string> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return events_.size() >= count; });
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// A packet body framed as it travels.
inline std::vector<std::uint8_t> Framed(const ::Zuq::Comm::IO::ByteString& body) {
  const ::Zuq::Comm::IO::DummyPacketCipher cipher;
  return ::Zuq::Comm::IO::Packet(body, false).Encode(cipher).ToByteString().ToArray();
}

}  // namespace Zuqg::Protocol::Bindings::Testing
