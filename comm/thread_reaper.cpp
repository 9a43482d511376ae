#include "comm/thread_reaper.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace Zuq::Comm {
namespace {

// Owns the threads handed to it and its own thread, which joins them one by one. It is never
// destroyed, so a thread that hands itself over while the process exits cannot race with its
// destruction; at exit it joins what it holds and then its own thread.
class Reaper {
 public:
  Reaper() {
    std::atexit([] { TheReaper().Shutdown(); });
  }

  static Reaper& TheReaper() {
    static Reaper* const reaper = new Reaper;  // deliberately immortal (see above)
    return *reaper;
  }

  void Adopt(std::thread thread) {
    {
      std::lock_guard lock(_lock);
      if (_stopped) {
        // The process is exiting and the reaper has already been joined: the caller is a thread
        // that has finished its work and is returning, so it is let go rather than left unjoined.
        thread.detach();
        return;
      }
      _threads.push_back(std::move(thread));
      if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
    }
    _wake.notify_one();
  }

 private:
  void Shutdown() {
    std::thread own;
    {
      std::lock_guard lock(_lock);
      _stopped = true;
      own = std::move(_thread);
    }
    _wake.notify_one();
    if (own.joinable()) own.join();
  }

  void Run() {
    std::unique_lock lock(_lock);
    for (;;) {
      _wake.wait(lock, [this] { return _stopped || !_threads.empty(); });
      if (_threads.empty()) return;
      std::thread next = std::move(_threads.front());
      _threads.pop_front();
      lock.unlock();
      next.join();
      lock.lock();
    }
  }

  std::mutex _lock;
  std::condition_variable _wake;
  std::deque<std::thread> _threads;
  bool _stopped = false;
  std::thread _thread;
};

}  // namespace

void JoinOrReap(std::thread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    Reaper::TheReaper().Adopt(std::move(thread));
  } else {
    thread.join();
  }
}

}  // namespace Zuq::Comm
