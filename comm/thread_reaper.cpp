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
      std::lock_guard lock(lock_);
      if (stopped_) {
        // The process is exiting and the reaper has already been joined: the caller is a thread
        // that has finished its work and is returning, so it is let go rather than left unjoined.
        thread.detach();
        return;
      }
      threads_.push_back(std::move(thread));
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

 private:
  void Shutdown() {
    std::thread own;
    {
      std::lock_guard lock(lock_);
      stopped_ = true;
      own = std::move(thread_);
    }
    wake_.notify_one();
    if (own.joinable()) own.join();
  }

  void Run() {
    std::unique_lock lock(lock_);
    for (;;) {
      wake_.wait(lock, [this] { return stopped_ || !threads_.empty(); });
      if (threads_.empty()) return;
      std::thread next = std::move(threads_.front());
      threads_.pop_front();
      lock.unlock();
      next.join();
      lock.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::thread> threads_;
  bool stopped_ = false;
  std::thread thread_;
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
