#pragma once

// A small actor system: an actor receives messages one at a time on a thread of its own; other
// code reaches it only through an `ActorRef`, whose `Tell` queues the message and returns.
//
// Ownership: `ActorSystem::ActorOf` returns an `ActorHandle`, the one owner of the actor's
// thread. Destroying the handle (or calling its `Stop`) ends the actor promptly, dropping what
// is still queued, and joins its thread. References (`ActorRefPtr`) may be copied freely and
// outlive the actor: a message told after it ended is refused with a warning.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "comm/mailbox.h"
#include "comm/matcher.h"

namespace Zuq::Comm {

class ActorRef;
using ActorRefPtr = std::shared_ptr<ActorRef>;

class ActorRef : public std::enable_shared_from_this<ActorRef> {
 public:
  virtual ~ActorRef() = default;
  virtual void Tell(ActorRefPtr sender, Msg message) = 0;
  // Tells with `ActorSystem::MainContext()` as the sender.
  virtual void Tell(Msg message);
};

class IReceiver {
 public:
  virtual ~IReceiver() = default;
  virtual Matcher Receive(const ActorRefPtr& sender, const Msg& message) = 0;
};

// A message the actor system itself understands; recognised by identity.
class ControlMessage : public Object {
 public:
  ControlMessage() = default;
  explicit ControlMessage(std::string name) : name_(std::move(name)) {}
  std::string ToString() const override { return name_.empty() ? "ControlMessage" : name_; }

 private:
  std::string name_;
};

struct ActorControlMessage {
  // Ends the actor that takes it from its mailbox; it never reaches `Receive`.
  static const Msg& PoisonPill();
  // What a state machine tells itself when a state's time-out elapses.
  static const Msg& Timeout();
};

// The envelope in an actor's mailbox. A default-made one (no sender, no message) stands for
// "nothing there" where a take returns an element rather than an option.
struct InnerMessage {
  ActorRefPtr Sender;
  Msg Message;

  bool IsControlMessage() const;
  bool IsEmpty() const { return !Sender && !Message; }
};

// Names the sender's and the message's types only: a message may carry secrets.
std::string DescribeForLog(const InnerMessage& envelope);

using ActorMailbox = Mailbox<InnerMessage>;

class Actor : public virtual IReceiver {
 public:
  bool IsTerminated() const { return isTerminated_.load(std::memory_order_acquire); }
  // Kept for callers that mark an actor as one that must not hold the process; every actor is
  // stopped and joined by its handle in any case.
  virtual bool IsBackground() const { return isBackground_; }
  virtual void SetIsBackground(bool value) { isBackground_ = value; }
  // Set by `ActorOf` before the actor starts.
  const ActorRefPtr& Self() const { return self_; }

  // Marks the actor to end before its next take; does not wake a loop that waits for a message.
  void Stop() { isTerminated_.store(true, std::memory_order_release); }

  // On the thread that calls `ActorOf`, before the actor's thread starts.
  virtual void PreStart() {}
  // On the actor's thread, after its loop ended and its mailbox was disabled and cleared.
  virtual void PostStop() {}

 private:
  friend class ActorSystem;
  std::atomic<bool> isTerminated_{false};
  bool isBackground_ = true;
  ActorRefPtr self_;
};

// The reference of a started actor: posts envelopes to its mailbox.
class ActorRefImpl : public ActorRef {
 public:
  explicit ActorRefImpl(std::shared_ptr<ActorMailbox> mailbox) : mailbox_(std::move(mailbox)) {}
  using ActorRef::Tell;
  void Tell(ActorRefPtr sender, Msg message) override;

 protected:
  const std::shared_ptr<ActorMailbox> mailbox_;
};

// A reference that owns a mailbox but no thread: its owner drains it by polling or waiting.
class ContextActorRef : public ActorRefImpl {
 public:
  ContextActorRef();
  explicit ContextActorRef(std::shared_ptr<ActorMailbox> mailbox)
      : ActorRefImpl(std::move(mailbox)) {}

  Option<InnerMessage> Peek() { return mailbox_->Peek(); }
  InnerMessage PeekN() { return mailbox_->PeekN(); }
  InnerMessage BlockPeek() { return mailbox_->BlockPeek(); }
  Option<InnerMessage> WaitPeek(int maxMs) { return mailbox_->WaitPeek(maxMs); }
  void Freeze(bool frozen) { mailbox_->Freeze(frozen); }
  void Clear() { mailbox_->Clear(); }
  bool Enabled() const { return mailbox_->Enabled(); }
};

using ReceiveFunction = std::function<Matcher(const ActorRefPtr& sender, const Msg& message)>;

// An actor made from a receive function.
class SimpleActor final : public Actor {
 public:
  explicit SimpleActor(ReceiveFunction receiver) : receiver_(std::move(receiver)) {}
  Matcher Receive(const ActorRefPtr& sender, const Msg& message) override {
    return receiver_(sender, message);
  }

 private:
  ReceiveFunction receiver_;
};

// The one owner of a started actor's thread. Movable, not copyable.
class ActorHandle {
 public:
  ActorHandle() = default;
  ActorHandle(ActorHandle&&) noexcept = default;
  ActorHandle& operator=(ActorHandle&& other) noexcept;
  ~ActorHandle() { Stop(); }

  const ActorRefPtr& Ref() const { return ref_; }
  ActorRef* operator->() const { return ref_.get(); }
  explicit operator bool() const { return ref_ != nullptr; }
  const std::shared_ptr<Actor>& GetActor() const { return actor_; }

  // Ends the actor now: it handles nothing more, its queued messages are dropped, `PostStop`
  // runs, and its thread is joined. From the actor's own thread it returns at once and the
  // thread ends after the current message. Does nothing on an empty or stopped handle.
  void Stop();
  // Waits until the actor has ended by itself (a poison pill, or its own `Stop`).
  void Join();

 private:
  friend class ActorSystem;
  ActorRefPtr ref_;
  std::shared_ptr<Actor> actor_;
  std::shared_ptr<ActorMailbox> mailbox_;
  std::thread thread_;
};

class ActorSystem {
 public:
  using ContextActorRef = Zuq::Comm::ContextActorRef;
  using SimpleActor = Zuq::Comm::SimpleActor;

  // Sets the actor's `Self`, calls `PreStart` here, enables the mailbox (a new plain one when
  // none is given) and starts the actor's thread. Returns at once; messages told before the
  // loop begins wait in the mailbox.
  static ActorHandle ActorOf(std::shared_ptr<Actor> actor,
                             std::shared_ptr<ActorMailbox> mailbox = nullptr);
  static ActorHandle ActorOf(ReceiveFunction receive);

  // The sender of every one-argument `Tell`. Nothing drains it, so it keeps only the most
  // recent `MainContextCapacity` replies told to it.
  static const std::shared_ptr<ContextActorRef>& MainContext();
  static constexpr std::size_t MainContextCapacity = 64;

 private:
  static void RunLoop(Actor& actor, ActorMailbox& mailbox);
};

}  // namespace Zuq::Comm
