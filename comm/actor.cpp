/*
 * Runs each actor as a loop on its own thread that takes envelopes from a mailbox and passes them
 * to Receive one at a time. ActorOf ties the actor, its reference, mailbox and thread together,
 * and Tell on the reference posts into that mailbox. A handle ends the loop by setting the actor's
 * stop flag and freezing the mailbox. Whichever way the loop ends, the mailbox is disabled and
 * emptied before PostStop runs.
 */
#include "comm/actor.h"

#include <exception>
#include <stdexcept>

#include "comm/byte_string.h"
#include "comm/logger.h"
#include "comm/thread_reaper.h"

namespace Zuq::Comm {

namespace Detail {

void WarnIgnoredPost(const std::string& what) {
  Logger::Warn("Ignore posting:{0}", what);
}

}  // namespace Detail

namespace {

// Gives the dynamic type, so an Actor reference logs the derived class. Null is handled first
// because typeid on a dereferenced null pointer throws.
template <class T>
std::string TypeOf(const T* p) {
  return p ? TypeName(typeid(*p)) : "null";
}

// MainContext's mailbox: nothing takes from it, so it forgets the oldest reply past a limit.
class RecentMailbox final : public ActorMailbox {
 public:
  explicit RecentMailbox(std::size_t capacity) : capacity_(capacity) {}

 protected:
  // Makes room before appending: with a capacity of 64, the 65th message pushes out the first.
  void PostLocked(InnerMessage&& v) override {
    if (q_.size() >= capacity_) q_.pop_front();
    q_.push_back(std::move(v));
  }

 private:
  const std::size_t capacity_;
};

}  // namespace

void ActorRef::Tell(Msg message) {
  Tell(ActorSystem::MainContext(), std::move(message));
}

// One shared instance per process, because RunLoop compares pointers: another ControlMessage with
// the same name would go to Receive.
const Msg& ActorControlMessage::PoisonPill() {
  static const Msg pill = std::make_shared<const ControlMessage>("PoisonPill");
  return pill;
}

const Msg& ActorControlMessage::Timeout() {
  static const Msg timeout = std::make_shared<const ControlMessage>("Timeout");
  return timeout;
}

// False for an envelope without a message, since dynamic_cast of null gives null.
bool InnerMessage::IsControlMessage() const {
  return dynamic_cast<const ControlMessage*>(Message.get()) != nullptr;
}

// A 12-byte string without a sender reads "InnerMessage(null,ByteString of 12 bytes)"; an empty
// envelope reads "InnerMessage(null,null)".
std::string DescribeForLog(const InnerMessage& envelope) {
  std::string text = "InnerMessage(" + TypeOf(envelope.Sender.get()) + ",";
  const Object* message = envelope.Message.get();
  if (envelope.IsControlMessage()) {
    text += message->ToString();
  } else if (const auto* bytes = dynamic_cast<const Boxed<IO::ByteString>*>(message)) {
    text += "ByteString of " + std::to_string(bytes->Value().Length()) + " bytes";
  } else {
    text += TypeOf(message);
  }
  return text + ")";
}

void ActorRefImpl::Tell(ActorRefPtr sender, Msg message) {
  mailbox_->Post(InnerMessage{std::move(sender), std::move(message)});
}

ContextActorRef::ContextActorRef() : ActorRefImpl(std::make_shared<ActorMailbox>()) {}

ActorHandle& ActorHandle::operator=(ActorHandle&& other) noexcept {
  if (this != &other) {
    // Must come first: assigning over a joinable std::thread terminates the process.
    Stop();
    ref_ = std::move(other.ref_);
    actor_ = std::move(other.actor_);
    mailbox_ = std::move(other.mailbox_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

// The actor and mailbox pointers are kept, so GetActor still works afterwards and a second call
// just repeats the flag and the freeze.
void ActorHandle::Stop() {
  if (actor_) {
    actor_->Stop();
    mailbox_->Freeze(true);  // wakes a loop waiting for a message
  }
  JoinOrReap(thread_);
}

void ActorHandle::Join() {
  // A thread cannot join itself, and an empty or already joined one is not joinable; both cases
  // return at once.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

ActorHandle ActorSystem::ActorOf(std::shared_ptr<Actor> actor,
                                 std::shared_ptr<ActorMailbox> mailbox) {
  // self_ is not cleared when the actor ends, so an ended actor cannot be started again either.
  if (actor->self_) throw std::logic_error("actor started twice");
  if (!mailbox) mailbox = std::make_shared<ActorMailbox>();
  ActorHandle handle;
  handle.ref_ = std::make_shared<ActorRefImpl>(mailbox);
  actor->self_ = handle.ref_;
  // Self is already set here, so PreStart can hand it out. If PreStart throws, no thread has been
  // started and the caller gets the exception.
  actor->PreStart();
  mailbox->Freeze(false);
  // Copied before the thread's lambda moves the originals away.
  handle.actor_ = actor;
  handle.mailbox_ = mailbox;
  // The thread holds the actor and its mailbox itself, so that it may outlive a handle that was
  // destroyed from inside the actor.
  handle.thread_ = std::thread(
      [actor = std::move(actor), mailbox = std::move(mailbox)] { RunLoop(*actor, *mailbox); });
  return handle;
}

ActorHandle ActorSystem::ActorOf(ReceiveFunction receive) {
  return ActorOf(std::make_shared<SimpleActor>(std::move(receive)));
}

const std::shared_ptr<ContextActorRef>& ActorSystem::MainContext() {
  static const auto context =
      std::make_shared<ContextActorRef>(std::make_shared<RecentMailbox>(MainContextCapacity));
  return context;
}

void ActorSystem::RunLoop(Actor& actor, ActorMailbox& mailbox) {
  const Msg& pill = ActorControlMessage::PoisonPill();
  while (!actor.IsTerminated()) {
    InnerMessage envelope = mailbox.BlockPeek();
    // Enabled tells a frozen mailbox from an envelope told with neither sender nor message, which
    // still goes to Receive.
    if (envelope.IsEmpty() && !mailbox.Enabled()) break;  // disabled under the running actor
    if (envelope.Message == pill) {
      Logger::Info("Terminate Actor");
      actor.Stop();
      continue;
    }
    // An exception leaving a thread's function would terminate the process, so it ends just this
    // actor.
    try {
      actor.Receive(envelope.Sender, envelope.Message);
    } catch (const std::exception& e) {
      Logger::Error("Actor {0} ended by an exception in Receive: {1}", TypeOf(&actor),
                    std::string(e.what()));
      break;
    } catch (...) {
      Logger::Error("Actor {0} ended by an exception in Receive", TypeOf(&actor));
      break;
    }
  }
  // Sets the flag for the exits by break too. Freezing before clearing keeps a late Tell from
  // leaving a message behind.
  actor.Stop();
  mailbox.Freeze(true);
  mailbox.Clear();
  try {
    actor.PostStop();
  } catch (const std::exception& e) {
    Logger::Error("Actor {0} failed in PostStop: {1}", TypeOf(&actor), std::string(e.what()));
  } catch (...) {
    Logger::Error("Actor {0} failed in PostStop", TypeOf(&actor));
  }
}

}  // namespace Zuq::Comm
