#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace ZuqgNetworkClient::util {

// The hand-over of results to the main thread: any thread posts parameterless actions, the main
// thread alone drains them, in posting order, once per frame. Shared-owned: the wrappers that post
// to it (LazyCallback) may outlive the component that drains it.
class CallbackQueue {
 public:
  using Action = std::function<void()>;

  // Appends the action; any thread. An empty action is queued as an entry that Drain skips. After
  // Close the action is dropped: nobody will ever drain it.
  void Post(Action action);

  // Main thread: runs, in order, the actions present when the call starts; actions posted while
  // draining (also by a running action) wait for the next call, so a flood of posts or an action
  // that posts itself cannot keep a frame from ending. An error raised by an action is logged and
  // the drain goes on with the next one. Returns how many entries were taken.
  std::size_t Drain();

  // The owner stops draining for good: queued actions are dropped, later posts are refused.
  void Close();

  bool IsClosed() const;
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;  // guards both fields; never held while an action runs
  std::deque<Action> actions_;
  bool closed_ = false;
};

}  // namespace ZuqgNetworkClient::util
