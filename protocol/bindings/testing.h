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
    {
      std::lock_guard lock(_mutex);
      _events.push_back(std::move(event));
    }
    _changed.notify_all();
  }
  // Waits until `count` events were seen (five seconds at most); gives them all.
  std::vector<std::string> WaitFor(std::size_t count) {
    std::unique_lock lock(_mutex);
    _changed.wait_for(lock, std::chrono::seconds(5), [&] { return _events.size() >= count; });
    return _events;
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<std::string> _events;
};

// A packet body framed as it travels.
inline std::vector<std::uint8_t> Framed(const ::Zuq::Comm::IO::ByteString& body) {
  const ::Zuq::Comm::IO::DummyPacketCipher cipher;
  return ::Zuq::Comm::IO::Packet(body, false).Encode(cipher).ToByteString().ToArray();
}

}  // namespace Zuqg::Protocol::Bindings::Testing
