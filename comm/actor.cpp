#include "comm/actor.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>

#include "comm/thread_reaper.h"

namespace Zuq::Comm {

namespace Detail {

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void WarnIgnoredPost(const std::string& what) {
  Logger::Warn("Ignore posting:" + what);
}

}  // namespace Detail

namespace {

template <class T>
std::string TypeOf(const T* p) {
  return p ? Detail::DemangledName(typeid(*p)) : "null";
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
  if (envelope.IsControlMessage()) {
    return "InnerMessage(" + TypeOf(envelope.Sender.get()) + "," + envelope.Message->ToString() +
           ")";
  }
  return "InnerMessage(" + TypeOf(envelope.Sender.get()) + "," + TypeOf(envelope.Message.get()) +
         ")";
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
      Logger::Error("Actor " + TypeOf(&actor) + " ended by an exception in Receive: " + e.what());
      break;
    } catch (...) {
      Logger::Error("Actor " + TypeOf(&actor) + " ended by an exception in Receive");
      break;
    }
  }
  actor.Stop();
  mailbox.Freeze(true);
  mailbox.Clear();
  try {
    actor.PostStop();
  } catch (const std::exception& e) {
    Logger::Error("Actor " + TypeOf(&actor) + " failed in PostStop: " + e.what());
  } catch (...) {
    Logger::Error("Actor " + TypeOf(&actor) + " failed in PostStop");
  }
}

}  // namespace Zuq::Comm
