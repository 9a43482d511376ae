#include "comm/thread_reaper.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace Zuq::Comm {
namespace {

// Owns the threads handed to it and its own thread, which joins them one by one. It lives until
// static destruction, which joins what is left and then its own thread.
class Reaper {
 public:
  ~Reaper() {
    {
      std::lock_guard lock(_lock);
      _stopping = true;
    }
    _wake.notify_one();
    if (_thread.joinable()) _thread.join();
  }

  void Adopt(std::thread thread) {
    {
      std::lock_guard lock(_lock);
      _threads.push_back(std::move(thread));
      if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
    }
    _wake.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(_lock);
    for (;;) {
      _wake.wait(lock, [this] { return _stopping || !_threads.empty(); });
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
  bool _stopping = false;
  std::thread _thread;
};

Reaper& TheReaper() {
  static Reaper reaper;
  return reaper;
}

}  // namespace

void JoinOrReap(std::thread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    TheReaper().Adopt(std::move(thread));
  } else {
    thread.join();
  }
}

}  // namespace Zuq::Comm
