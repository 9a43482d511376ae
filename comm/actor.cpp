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

template <class T>
std::string TypeOf(const T* p) {
  return p ? TypeName(typeid(*p)) : "null";
}

// MainContext's mailbox: nothing takes from it, so it forgets the oldest reply past a limit.
class RecentMailbox final : public ActorMailbox {
 public:
  explicit RecentMailbox(std::size_t capacity) : _capacity(capacity) {}

 protected:
  void PostLocked(InnerMessage&& v) override {
    if (_q.size() >= _capacity) _q.pop_front();
    _q.push_back(std::move(v));
  }

 private:
  const std::size_t _capacity;
};

}  // namespace

void ActorRef::Tell(Msg message) {
  Tell(ActorSystem::MainContext(), std::move(message));
}

const Msg& ActorControlMessage::PoisonPill() {
  static const Msg pill = std::make_shared<const ControlMessage>("PoisonPill");
  return pill;
}

const Msg& ActorControlMessage::Timeout() {
  static const Msg timeout = std::make_shared<const ControlMessage>("Timeout");
  return timeout;
}

bool InnerMessage::IsControlMessage() const {
  return dynamic_cast<const ControlMessage*>(Message.get()) != nullptr;
}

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
  _mailbox->Post(InnerMessage{std::move(sender), std::move(message)});
}

ContextActorRef::ContextActorRef() : ActorRefImpl(std::make_shared<ActorMailbox>()) {}

ActorHandle& ActorHandle::operator=(ActorHandle&& other) noexcept {
  if (this != &other) {
    Stop();
    _ref = std::move(other._ref);
    _actor = std::move(other._actor);
    _mailbox = std::move(other._mailbox);
    _thread = std::move(other._thread);
  }
  return *this;
}

void ActorHandle::Stop() {
  if (_actor) {
    _actor->Stop();
    _mailbox->Freeze(true);  // wakes a loop waiting for a message
  }
  JoinOrReap(_thread);
}

void ActorHandle::Join() {
  if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id()) _thread.join();
}

ActorHandle ActorSystem::ActorOf(std::shared_ptr<Actor> actor,
                                 std::shared_ptr<ActorMailbox> mailbox) {
  if (actor->_self) throw std::logic_error("actor started twice");
  if (!mailbox) mailbox = std::make_shared<ActorMailbox>();
  ActorHandle handle;
  handle._ref = std::make_shared<ActorRefImpl>(mailbox);
  actor->_self = handle._ref;
  actor->PreStart();
  mailbox->Freeze(false);
  handle._actor = actor;
  handle._mailbox = mailbox;
  // The thread holds the actor and its mailbox itself, so that it may outlive a handle that was
  // destroyed from inside the actor.
  handle._thread = std::thread(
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
    if (envelope.IsEmpty() && !mailbox.Enabled()) break;  // disabled under the running actor
    if (envelope.Message == pill) {
      Logger::Info("Terminate Actor");
      actor.Stop();
      continue;
    }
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
