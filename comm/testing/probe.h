#pragma once

// An actor reference for tests that records what is told to it, in order, and lets the test
// wait (for an event, with a generous limit) until something arrived.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "comm/actor.h"
#include "comm/message.h"
#include "comm/socket_message.h"

namespace Zuq::Comm::Testing {

class Probe : public ActorRef {
 public:
  struct Entry {
    ActorRefPtr sender;
    Msg message;
  };

  using ActorRef::Tell;
  void Tell(ActorRefPtr sender, Msg message) override {
    {
      std::lock_guard lock(mutex_);
      entries_.push_back({sender, std::move(message)});
    }
    changed_.notify_all();
  }

  static const IO::ByteString* AsBytes(const Msg& message) {
    auto* boxed = dynamic_cast<const Boxed<IO::ByteString>*>(message.get());
    return boxed ? &boxed->Value() : nullptr;
  }

  std::vector<Entry> Entries() const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> entries;
    for (const Held& held : entries_) entries.push_back({held.sender.lock(), held.message});
    return entries;
  }

  // One word per message: the socket notice's name, "bytes" for a byte string, "response
  // <command id> <timestamp>" for a response, else the message's text.
  static std::string Describe(const Msg& message) {
    if (auto* event = dynamic_cast<const Boxed<SocketMessage>*>(message.get())) {
      return ToString(event->Value());
    }
    if (AsBytes(message)) return "bytes";
    if (auto* response = dynamic_cast<const Response*>(message.get())) {
      return "response " + std::to_string(response->CmdId()) + " " +
             std::to_string(response->Timestamp());
    }
    return message ? message->ToString() : "null";
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    for (const Entry& entry : Entries()) events.push_back(Describe(entry.message));
    return events;
  }
  // Every byte string told, joined.
  std::string Bytes() const {
    std::string joined;
    for (const Entry& entry : Entries()) {
      if (const IO::ByteString* bytes = AsBytes(entry.message)) {
        std::vector<std::uint8_t> flat = bytes->ToArray();
        joined.append(flat.begin(), flat.end());
      }
    }
    return joined;
  }

  // Waits until `done` holds for the events so far; false when it did not within the limit.
  bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      std::vector<std::string> events;
      for (const Held& entry : entries_) events.push_back(Describe(entry.message));
      return done(events);
    });
  }
  // Waits until an event equal to `event` arrived.
  bool WaitFor(const std::string& event,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return WaitUntil(
        [&](const std::vector<std::string>& events) {
          for (const std::string& e : events) {
            if (e == event) return true;
          }
          return false;
        },
        limit);
  }
  bool WaitForBytes(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      std::size_t total = 0;
      for (const Held& entry : entries_) {
        if (const IO::ByteString* bytes = AsBytes(entry.message)) total += bytes->Length();
      }
      return total >= count;
    });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Senders are held weakly: a socket whose handler is this probe must not keep itself alive.
  struct Held {
    std::weak_ptr<ActorRef> sender;
    Msg message;
  };
  std::vector<Held> entries_;
};

}  // namespace Zuq::Comm::Testing
