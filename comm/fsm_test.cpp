#include "comm/fsm.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <string>
#include <vector>

namespace Zuq::Comm {
namespace {

using namespace std::chrono_literals;

enum class S { Idle, Timed, Other, Unregistered };

struct Word : Object {
  explicit Word(std::string w) : word(std::move(w)) {}
  std::string ToString() const override { return word; }
  std::string word;
};
Msg W(const std::string& w) {
  return std::make_shared<const Word>(w);
}
std::string WordOf(const Msg& m) {
  if (m == ActorControlMessage::Timeout()) return "Timeout";
  const auto* w = dynamic_cast<const Word*>(m.get());
  return w ? w->word : "?";
}

// Counts what timers post, at the moment they post it, so that a test knows right after
// `TimerService::Sync` whether a timer fired.
class CountingMailbox final : public ActorMailbox {
 public:
  std::atomic<int> timeouts{0}, ticks{0};

 protected:
  void PostLocked(InnerMessage&& v) override {
    const std::string w = WordOf(v.Message);
    timeouts += w == "Timeout";
    ticks += w == "tick";
    ActorMailbox::PostLocked(std::move(v));
  }
};

// Idle: "enter" goes to Timed (500 ms). Timed: "stay" stays, "bounce" goes to Other and back,
// "leave" goes to Other, a Timeout stays. Other has no time-out. Anything else is unmatched.
class Machine final : public FSM<S> {
 public:
  explicit Machine(std::shared_ptr<TimerService> timers) : FSM(std::move(timers)) {
    StartWith(S::Idle);
    When(
        S::Idle, [this](const ActorRefPtr&, const Msg& m) { return OnIdle(m); }, 0);
    When(
        S::Timed, [this](const ActorRefPtr&, const Msg& m) { return OnTimed(m); }, 500);
    When(
        S::Other, [this](const ActorRefPtr&, const Msg& m) { return Record("Other", m); }, 0);
    WhenUnhandled(S::Idle, [this](const ActorRefPtr& sender, const Msg& m) {
      Note("unhandled " + WordOf(m) + (sender == ActorSystem::MainContext() ? " from main" : ""));
      return Matched::Success;
    });
  }

  // Waits until `n` messages have been handled in all; returns the record so far.
  std::vector<std::string> After(int n) {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [&] { return handled_ >= n; });
    return record_;
  }

 protected:
  void OnTransition(S from, S to) override {
    Note("transition " + std::to_string(int(from)) + "->" + std::to_string(int(to)));
  }

 private:
  Matcher OnIdle(const Msg& m) {
    const std::string w = WordOf(m);
    if (w == "enter") GoTo(S::Timed);
    if (w == "named-once") SetTimer("n", W("tick"), 100, false);
    if (w == "named-repeat") SetTimer("n", W("tick"), 100, true);
    if (w == "enter" || w == "named-once" || w == "named-repeat") return Record("Idle", m);
    return Matched::Failure;
  }
  Matcher OnTimed(const Msg& m) {
    const std::string w = WordOf(m);
    if (w == "enter") GoTo(S::Timed);
    if (w == "bounce") {
      GoTo(S::Other);
      GoTo(S::Timed);
    }
    if (w == "leave") GoTo(S::Other);
    return Record("Timed", m);
  }
  Matcher Record(const std::string& state, const Msg& m) {
    Note(state + ":" + WordOf(m));
    return Matched::Success;
  }
  void Note(const std::string& line) {
    std::lock_guard lock(lock_);
    record_.push_back(line);
  }
  Matcher Receive(const ActorRefPtr& sender, const Msg& message) override {
    Matcher result = FSM::Receive(sender, message);
    // Notified under the lock: a waiter that returns may end the test and destroy this.
    std::lock_guard lock(lock_);
    ++handled_;
    changed_.notify_all();
    return result;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> record_;
  int handled_ = 0;
};

class FsmTest : public ::testing::Test {
 protected:
  FsmTest() { handle_ = ActorSystem::ActorOf(machine_, mailbox_); }
  void Advance(Clock::Duration by) {
    clock_->Advance(by);
    timers_->Sync();
  }

  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
  std::shared_ptr<TimerService> timers_ = std::make_shared<TimerService>(clock_);
  std::shared_ptr<Machine> machine_ = std::make_shared<Machine>(timers_);
  std::shared_ptr<CountingMailbox> mailbox_ = std::make_shared<CountingMailbox>();
  ActorHandle handle_;
};

TEST_F(FsmTest, TimedStateGivesOneTimeoutPerElapseHoweverOftenItWasEntered) {
  for (int i = 0; i < 3; ++i) handle_->Tell(W("enter"));
  machine_->After(3);
  Advance(499ms);
  EXPECT_EQ(mailbox_->timeouts, 0);
  Advance(1ms);
  EXPECT_EQ(mailbox_->timeouts, 1);
  EXPECT_EQ(machine_->After(4).back(), "Timed:Timeout");
  // Handling the Timeout stopped the timer and the function did not re-arm it.
  Advance(5s);
  EXPECT_EQ(mailbox_->timeouts, 1);
  EXPECT_EQ(machine_->State(), S::Timed);
}

TEST_F(FsmTest, AMessageBeforeTheTimeOutCancelsIt) {
  handle_->Tell(W("enter"));
  machine_->After(1);
  Advance(200ms);
  handle_->Tell(W("stay"));
  machine_->After(2);
  Advance(5s);
  EXPECT_EQ(mailbox_->timeouts, 0);

  handle_->Tell(W("enter"));  // re-arms with the full time-out
  machine_->After(3);
  Advance(499ms);
  EXPECT_EQ(mailbox_->timeouts, 0);
  Advance(1ms);
  EXPECT_EQ(mailbox_->timeouts, 1);
}

TEST_F(FsmTest, TransitionsAreReportedOncePerMessageAndUnmatchedGoesToTheFallback) {
  handle_->Tell(W("hello"));   // Idle does not match it
  handle_->Tell(W("enter"));   // Idle -> Timed
  handle_->Tell(W("bounce"));  // Timed -> Other -> Timed: nothing reported
  handle_->Tell(W("leave"));   // Timed -> Other
  EXPECT_EQ(machine_->After(4),
            (std::vector<std::string>{"unhandled hello from main", "Idle:enter", "transition 0->1",
                                      "Timed:bounce", "Timed:leave", "transition 1->2"}));
}

TEST_F(FsmTest, OneShotNamedTimerFiresOnceAndForgetsItsName) {
  handle_->Tell(W("named-once"));
  machine_->After(1);
  EXPECT_TRUE(machine_->IsTimerActive("n"));
  Advance(100ms);
  EXPECT_EQ(mailbox_->ticks, 1);
  EXPECT_FALSE(machine_->IsTimerActive("n"));
  Advance(1s);
  EXPECT_EQ(mailbox_->ticks, 1);
}

TEST_F(FsmTest, RepeatingNamedTimerRunsUntilCancelledAndANewOneReplacesIt) {
  handle_->Tell(W("named-repeat"));
  machine_->After(1);
  Advance(100ms);
  Advance(100ms);
  Advance(100ms);
  EXPECT_EQ(mailbox_->ticks, 3);

  machine_->SetTimer("n", W("tick"), 1000, true);  // from another thread, replacing the first
  Advance(999ms);
  EXPECT_EQ(mailbox_->ticks, 3);
  Advance(1ms);
  EXPECT_EQ(mailbox_->ticks, 4);

  machine_->CancelTimer("n");
  machine_->CancelTimer("never set");
  EXPECT_FALSE(machine_->IsTimerActive("n"));
  Advance(10s);
  EXPECT_EQ(mailbox_->ticks, 4);
}

TEST_F(FsmTest, NoTimerFiresAfterAPoisonPill) {
  handle_->Tell(W("named-repeat"));
  handle_->Tell(W("enter"));
  machine_->After(2);
  handle_->Tell(ActorControlMessage::PoisonPill());
  handle_.Join();
  EXPECT_FALSE(machine_->IsTimerActive("n"));
  Advance(10s);
  EXPECT_EQ(mailbox_->timeouts, 0);
  EXPECT_EQ(mailbox_->ticks, 0);
}

TEST(FsmSetUp, RegisteringTwiceOrEnteringAnUnknownStateIsAProgrammingError) {
  struct Bare : FSM<S> {
    Bare() : FSM(std::make_shared<TimerService>(std::make_shared<FakeClock>())) {
      When(S::Idle, nullptr, 0);
    }
    Matcher Enter(S s) {
      GoTo(s);
      return Matched::Success;
    }
    using FSM::When;
  };
  Bare bare;
  EXPECT_THROW(bare.When(S::Idle, nullptr, 0), std::invalid_argument);
  EXPECT_THROW(bare.Enter(S::Unregistered), std::out_of_range);
  EXPECT_THROW(bare.SetTimer("n", nullptr, 0, true), std::invalid_argument);
  EXPECT_FALSE(bare.IsTimerActive("n"));
}

}  // namespace
}  // namespace Zuq::Comm
