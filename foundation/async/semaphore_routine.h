#pragma once

// Runs queued items with at most N running at once (the signage loads its textures this way).
// Each item runs as a routine of its own on the semaphore's host (the shared host when none is
// given), so every wait of an item is honoured. A driving routine steps the semaphore once per
// frame:
//
//   while (semaphore.Advance()) co_await NextFrame{};
//
// Enqueue takes a free place at once (telling an IRequireStart item that it begins) and the item
// runs its first step at the next Advance; without a free place it waits, first in first out.
// When a running item ends, the oldest waiting one takes its place and runs its first step then
// and there, in the frame the other ended. Advance is false once nothing runs.
//
// An item is a Routine, or a pointer (shared or plain) to an object whose `Run()` makes its
// routine; a shared pointer keeps its object alive while it runs.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/async/disposable_routine.h"

namespace Util::RoutineExecution {

// Items that must be told when they begin running (a loader starts its download there).
class IRequireStart {
 public:
  virtual ~IRequireStart() = default;
  virtual void Start() = 0;
};

template <class T>
concept SemaphoreItem = std::same_as<T, Zuq::Engine::Routine> || requires(T item) {
  { item->Run() } -> std::same_as<Zuq::Engine::Routine>;
};

template <SemaphoreItem T = Zuq::Engine::Routine>
class SemaphoreRoutine {
 public:
  // A maximum of 0 or less never starts anything.
  explicit SemaphoreRoutine(int maximumCount, Zuq::Engine::Component* host = nullptr)
      : state_(std::make_shared<State>()) {
    state_->maximumCount = maximumCount;
    state_->usesSharedHost = host == nullptr;
    state_->host = host;
  }
  SemaphoreRoutine(const SemaphoreRoutine&) = delete;
  SemaphoreRoutine& operator=(const SemaphoreRoutine&) = delete;

  void Enqueue(T item) {
    State& s = *state_;
    if (static_cast<int>(s.running.size()) < s.maximumCount) {
      s.Admit(std::move(item), false);
    } else {
      s.waiting.push_back(std::move(item));
    }
  }

  // Runs the first step of every item admitted since the last call; true while any item runs.
  bool Advance() {
    std::shared_ptr<State> keep = state_;
    // Places left free while the host could not run anything are taken again here.
    while (static_cast<int>(keep->running.size()) < keep->maximumCount && !keep->waiting.empty()) {
      T next = std::move(keep->waiting.front());
      keep->waiting.pop_front();
      keep->Admit(std::move(next), false);
    }
    std::vector<std::uint64_t> due;
    for (const Node& n : keep->running) {
      if (!n.started) due.push_back(n.id);
    }
    for (std::uint64_t id : due) {
      if (Node* n = keep->Find(id); n && !n->started) keep->Launch(*n);
    }
    return !keep->running.empty();
  }

  // Forgets every waiting and running item; running ones go on, unstopped, outside it.
  void Reset() {
    state_->waiting.clear();
    state_->running.clear();
    ++state_->generation;
  }

  std::size_t RunningCount() const { return state_->running.size(); }
  std::size_t WaitingCount() const { return state_->waiting.size(); }

 private:
  struct Node {
    std::uint64_t id;
    T item;
    bool started = false;
  };

  struct State : std::enable_shared_from_this<State> {
    std::deque<T> waiting;
    std::list<Node> running;  // in start order
    int maximumCount = 0;
    bool usesSharedHost = true;
    Zuq::Engine::Ref<Zuq::Engine::Component> host;
    std::uint64_t nextId = 0;
    std::uint64_t generation = 0;

    Node* Find(std::uint64_t id) {
      for (Node& n : running) {
        if (n.id == id) return &n;
      }
      return nullptr;
    }

    Zuq::Engine::Component* UsableHost() {
      if (usesSharedHost) return StaticRoutineExecutor::Singleton();
      Zuq::Engine::Component* h = host.Get();
      if (!h || h->IsDestroying() || !h->sceneObject().ActiveInHierarchy()) return nullptr;
      return h;
    }

    // Gives `item` a running place; `launch` runs its first step now.
    void Admit(T item, bool launch) {
      TellStart(item);
      running.push_back(Node{++nextId, std::move(item)});
      if (launch) Launch(running.back());
    }

    void Launch(Node& node) {
      Zuq::Engine::Component* executor = UsableHost();
      if (!executor) return;  // waits for a usable host
      node.started = true;
      std::uint64_t id = node.id;
      Zuq::Engine::Routine wrapper = Track(this->weak_from_this(), generation, id, node.item);
      Zuq::Engine::RoutineHandle handle = executor->StartRoutine(std::move(wrapper));
      if (handle == Zuq::Engine::RoutineHandle{}) Ended(id);  // refused: it will never run
    }

    void Ended(std::uint64_t id) {
      std::erase_if(running, [id](const Node& n) { return n.id == id; });
      if (waiting.empty() || static_cast<int>(running.size()) >= maximumCount) return;
      if (!UsableHost()) return;  // the host is going: the rest stay waiting
      T next = std::move(waiting.front());
      waiting.pop_front();
      Admit(std::move(next), true);
    }

    static void TellStart(T& item) {
      if constexpr (!std::same_as<T, Zuq::Engine::Routine>) {
        auto* object = std::to_address(item);
        using Object = std::remove_cvref_t<decltype(*object)>;
        if constexpr (std::is_base_of_v<IRequireStart, Object>) {
          object->Start();
        } else if constexpr (std::is_polymorphic_v<Object>) {
          if (auto* starting = dynamic_cast<IRequireStart*>(object)) starting->Start();
        }
      }
    }

    static Zuq::Engine::Routine RoutineOf(T& item) {
      if constexpr (std::same_as<T, Zuq::Engine::Routine>) {
        return std::move(item);
      } else {
        return item->Run();
      }
    }

    // The item's routine, telling the semaphore when it ends (whatever way); a copy of a
    // pointer item keeps its object alive meanwhile.
    static Zuq::Engine::Routine Track(std::weak_ptr<State> state, std::uint64_t generation,
                                      std::uint64_t id, T& item) {
      if constexpr (std::same_as<T, Zuq::Engine::Routine>) {
        return Tracked(std::move(state), generation, id, 0, std::move(item));
      } else {
        return Tracked(std::move(state), generation, id, item, RoutineOf(item));
      }
    }

    template <class Keep>
    static Zuq::Engine::Routine Tracked(std::weak_ptr<State> state, std::uint64_t generation,
                                        std::uint64_t id, Keep keep, Zuq::Engine::Routine body) {
      (void)keep;
      struct Notify {
        std::weak_ptr<State> state;
        std::uint64_t generation, id;
        ~Notify() {
          auto s = state.lock();
          if (!s || s->generation != generation) return;
          try {
            s->Ended(id);
          } catch (...) {
            // The next item's start failed (its IRequireStart::Start threw, say): it is dropped.
            if (auto* world = Zuq::Engine::World::CurrentOrNull()) {
              world->Log().Error("SemaphoreRoutine: the next item failed to start: " +
                                 Zuq::Engine::DescribeError(std::current_exception()));
            }
          }
        }
      } notify{std::move(state), generation, id};
      co_await std::move(body);
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace Util::RoutineExecution
