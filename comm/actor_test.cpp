/*
 * Exercises actors on real threads: message order, the ways an actor can end, ownership through
 * handles, the bounded main context and process exit. Many tests use Recorder, which writes what
 * it receives into a Seen on the test's stack. Each Seen is declared before the handle, so it
 * outlives the actor's thread, and is checked only after Join or the handle's destruction. Log
 * lines are checked through LogCapture.
 */
#include "comm/actor.h"

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "comm/testing/log_capture.h"
#include "comm/timer_service.h"

namespace Zuq::Comm {
namespace {

using Testing::LogCapture;

// The sequence number is what tests compare; the producer tells apart the streams of the
// four-producer test.
struct Num : Object {
  Num(int p, int s) : producer(p), seq(s) {}
  int producer, seq;
};
struct Done : Object {};
// Makes Recorder throw from Receive.
struct Boom : Object {};

Msg MakeNum(int p, int s) {
  return std::make_shared<const Num>(p, s);
}

// A receive function's record of what it saw, read by the test once the actor has ended or has
// answered a `Done` (both order the actor's writes before the read).
struct Seen {
  std::vector<int> seqs;
  std::vector<ActorRefPtr> senders;
  std::vector<Msg> messages;
  std::thread::id receiveThread, postStopThread;
  int postStops = 0;
};

class Recorder : public Actor {
 public:
  explicit Recorder(Seen& seen) : seen_(seen) {}
  // Sender and message are recorded before the parts that may stop or throw, so a message that
  // ends the actor is recorded as well.
  Matcher Receive(const ActorRefPtr& sender, const Msg& message) override {
    seen_.receiveThread = std::this_thread::get_id();
    seen_.senders.push_back(sender);
    seen_.messages.push_back(message);
    if (auto n = std::dynamic_pointer_cast<const Num>(message)) {
      seen_.seqs.push_back(n->seq);
      if (n->seq == stopAt) Stop();
    }
    if (std::dynamic_pointer_cast<const Boom>(message)) throw std::runtime_error("kaboom");
    return Matched::Success;
  }
  void PostStop() override {
    seen_.postStopThread = std::this_thread::get_id();
    // A count rather than a flag, so that a second PostStop would show.
    ++seen_.postStops;
  }
  // The default matches no sequence number used here. Set it before ActorOf, as the actor's thread
  // reads it without a lock.
  int stopAt = -1;

 private:
  Seen& seen_;
};

TEST(Actor, FourProducersReachOneActorEachInItsOwnOrder) {
  constexpr int Producers = 4, PerProducer = 10'000;
  // The sequence number expected next from each producer. Only the actor's thread touches this
  // until the promise is set, which orders its writes before the test's reads.
  std::array<int, Producers> next{};
  bool inOrder = true;
  std::promise<void> done;
  int received = 0;
  auto actor = ActorSystem::ActorOf([&](const ActorRefPtr&, const Msg& m) {
    if (auto n = std::dynamic_pointer_cast<const Num>(m)) {
      // Stays false after the first message out of order. Messages of different producers may
      // interleave freely.
      inOrder = inOrder && n->seq == next[n->producer];
      next[n->producer] = n->seq + 1;
      // True exactly once, at message 40,000; a second set_value would throw.
      if (++received == Producers * PerProducer) done.set_value();
    }
    return Matched::Success;
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < Producers; ++p) {
    producers.emplace_back([&, p] {
      for (int s = 0; s < PerProducer; ++s) actor->Tell(MakeNum(p, s));
    });
  }
  for (auto& t : producers) t.join();
  done.get_future().wait();
  EXPECT_TRUE(inOrder);
  for (int n : next) EXPECT_EQ(n, PerProducer);
}

TEST(Actor, PoisonPillEndsTheActorAfterWhatWasQueuedBeforeIt) {
  LogCapture log;
  Seen seen;
  auto handle = ActorSystem::ActorOf(std::make_shared<Recorder>(seen));
  for (int i = 0; i < 3; ++i) handle->Tell(MakeNum(0, i));
  // Queued behind the three numbers, so the loop handles those before it takes the pill.
  handle->Tell(ActorControlMessage::PoisonPill());
  handle.Join();

  EXPECT_EQ(seen.seqs, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(log.Count("Terminate Actor"), 1);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Terminate Actor"));
  EXPECT_EQ(seen.postStops, 1);
  EXPECT_EQ(seen.postStopThread, seen.receiveThread);
  EXPECT_NE(seen.postStopThread, std::this_thread::get_id());

  // The ended actor's mailbox is frozen, so this is refused with a warning and never reaches the
  // recorder.
  handle->Tell(MakeNum(0, 3));
  EXPECT_EQ(log.Count("Ignore posting:"), 1);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Ignore posting:"));
  EXPECT_EQ(seen.seqs.size(), 3u);
}

TEST(Actor, DeliversSendersAndTheTimeoutControlMessageAsTold) {
  Seen seen;
  auto handle = ActorSystem::ActorOf(std::make_shared<Recorder>(seen));
  auto other = std::make_shared<ContextActorRef>();
  handle->Tell(MakeNum(0, 0));  // before the loop has surely begun
  // An explicit null sender arrives as null; only the one-argument Tell fills in the main context.
  handle->Tell(nullptr, MakeNum(0, 1));
  handle->Tell(other, ActorControlMessage::Timeout());
  handle->Tell(ActorControlMessage::PoisonPill());
  handle.Join();

  // Four messages were told, but RunLoop consumes the pill itself. ASSERT protects the indexing
  // below.
  ASSERT_EQ(seen.senders.size(), 3u);
  EXPECT_EQ(seen.senders[0], ActorSystem::MainContext());
  EXPECT_EQ(seen.senders[1], nullptr);
  EXPECT_EQ(seen.senders[2], other);
  EXPECT_EQ(seen.messages[2], ActorControlMessage::Timeout());
}

TEST(Actor, StopInsideReceiveDropsWhatIsQueuedBehind) {
  Seen seen;
  auto recorder = std::make_shared<Recorder>(seen);
  recorder->stopAt = 1;
  auto handle = ActorSystem::ActorOf(recorder);
  // The actor may end before the later numbers are told. They are then refused instead of cleared
  // from the queue, and the result is the same.
  for (int i = 0; i < 4; ++i) handle->Tell(MakeNum(0, i));
  handle.Join();
  EXPECT_EQ(seen.seqs, (std::vector<int>{0, 1}));
  EXPECT_EQ(seen.postStops, 1);
  EXPECT_TRUE(recorder->IsTerminated());
}

TEST(Actor, AnExceptionInReceiveIsLoggedAndEndsOnlyThatActor) {
  LogCapture log;
  Seen failing, healthy;
  auto bad = ActorSystem::ActorOf(std::make_shared<Recorder>(failing));
  auto good = ActorSystem::ActorOf(std::make_shared<Recorder>(healthy));
  bad->Tell(std::make_shared<Boom>());
  // Either dropped with the queue or refused, depending on how soon the actor ends; it is not
  // received in either case.
  bad->Tell(MakeNum(0, 1));
  bad.Join();
  EXPECT_EQ(log.CountErrors("Actor Zuq::Comm::(anonymous namespace)::Recorder ended by an "
                            "exception in Receive: kaboom"),
            1);
  EXPECT_TRUE(failing.seqs.empty());
  EXPECT_EQ(failing.postStops, 1);

  // Told after the other actor has ended, which shows that this one's loop still runs.
  good->Tell(MakeNum(0, 7));
  good->Tell(ActorControlMessage::PoisonPill());
  good.Join();
  EXPECT_EQ(healthy.seqs, (std::vector<int>{7}));
}

TEST(ActorHandle, DestroyingTheOwnerStopsAWaitingActorAndJoinsIt) {
  Seen seen;
  ActorRefPtr ref;
  {
    auto handle = ActorSystem::ActorOf(std::make_shared<Recorder>(seen));
    ref = handle.Ref();
    // May or may not be handled before the handle goes, so the test makes no claim about the
    // recorded numbers.
    ref->Tell(MakeNum(0, 0));
  }
  // Joined: PostStop has run and the reference outlives the actor harmlessly.
  EXPECT_EQ(seen.postStops, 1);
  // Created after the actor has ended, so it counts just the refusal below.
  LogCapture log;
  ref->Tell(MakeNum(0, 1));
  EXPECT_EQ(log.Count("Ignore posting:"), 1);
}

TEST(ActorHandle, AnActorMayDropItsOwnHandle) {
  std::promise<void> dropped;
  // Held by pointer so that the actor can destroy its own handle from Receive.
  auto handle = std::make_unique<ActorHandle>();
  *handle = ActorSystem::ActorOf([&](const ActorRefPtr&, const Msg&) {
    handle.reset();  // on the actor's own thread: must neither deadlock nor terminate
    dropped.set_value();
    return Matched::Success;
  });
  // Copied before the Tell, since the actor may reset the handle as soon as the message arrives.
  const ActorRefPtr ref = handle->Ref();  // a teller holds a reference of its own
  ref->Tell(std::make_shared<Done>());
  dropped.get_future().wait();
}

TEST(ActorSystem, MainContextKeepsOnlyRecentReplies) {
  auto& context = ActorSystem::MainContext();
  // The main context is shared by the whole process, so replies left by earlier tests are drained
  // first.
  while (context->Peek()) {
  }
  for (int i = 0; i < 1000; ++i) context->Tell(nullptr, MakeNum(0, i));
  int kept = 0, first = -1;
  while (auto e = context->Peek()) {
    if (first < 0) first = std::static_pointer_cast<const Num>(e->Message)->seq;
    ++kept;
  }
  EXPECT_EQ(kept, static_cast<int>(ActorSystem::MainContextCapacity));
  // Of the numbers 0 to 999 the last 64 remain, so the first one kept is 936.
  EXPECT_EQ(first, 1000 - kept);
}

TEST(ActorSystemDeathTest, AProcessWithRunningActorsExitsWithoutHanging) {
  // Runs the child by starting the test program anew instead of just forking a process that may
  // already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit destroys the static handles, which stop and join their actors. Exit code 3 shows
  // that this finished despite a queue still in work, a waiting actor and a timer an hour away.
  EXPECT_EXIT(
      {
        // One actor owned by static storage, busy with a queue; one that only waits; timers
        // pending on the process-wide service.
        static ActorHandle kept =
            ActorSystem::ActorOf([](const ActorRefPtr&, const Msg&) { return Matched::Success; });
        for (int i = 0; i < 1000; ++i) kept->Tell(MakeNum(0, i));
        static ActorHandle idle = ActorSystem::ActorOf(std::make_shared<SimpleActor>(
            [](const ActorRefPtr&, const Msg&) { return Matched::Success; }));
        idle.GetActor()->SetIsBackground(false);
        TimerService::Default()->Schedule(std::chrono::hours(1), std::chrono::hours(1), [] {});
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace Zuq::Comm
