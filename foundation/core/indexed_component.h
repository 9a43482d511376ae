#pragma once

// Any number of instances per kind, each registered under the string id it supplies. A kind K
// derives from IndexedComponent<K>, answers `Id()`, and calls `OnIdUpdated(oldId)` after it
// changes its id. A kind that overrides a step calls the base step.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/world.h"
#include "foundation/core/kind_name.h"
#include "foundation/core/registry.h"

namespace Util {

namespace detail {
// An id that is empty or white space only (ASCII or Unicode spaces, in UTF-8) registers nothing.
bool IsBlankId(const std::string& id);
}  // namespace detail

template <class K>
class IndexedComponent : public Zuq::Engine::Component {
 public:
  // The key of this instance.
  virtual std::string Id() const = 0;

  static std::vector<std::string> Ids() {
    std::vector<std::string> out;
    for (const auto& [id, instance] : Live()) {
      if (instance) out.push_back(id);
    }
    return out;
  }
  static std::vector<K*> Values() {
    std::vector<K*> out;
    for (const auto& [id, instance] : Live()) {
      if (instance) out.push_back(instance.Get());
    }
    return out;
  }
  static bool TryGetValue(const std::string& id, K*& instance) {
    instance = GetValue(id);
    return instance != nullptr;
  }
  static K* GetValue(const std::string& id) {
    auto* world = Zuq::Engine::World::CurrentOrNull();
    if (!world) return nullptr;
    auto& instances = RegistryOf(*world).instances;
    auto it = instances.find(id);
    return it == instances.end() ? nullptr : it->second.Get();
  }

  int ExecutionOrder() const override { return Zuq::Engine::ExecutionOrders::ComponentBases; }

 protected:
  void OnWake() override {
    isAwake_ = true;
    OnIdUpdated(std::nullopt);
  }

  // Re-registers this instance after its id changed from `oldId` (none: it had no entry).
  void OnIdUpdated(const std::optional<std::string>& oldId) {
    std::string id = Id();
    if (!isAwake_ || oldId == id) return;
    auto& instances = RegistryOf(world()).instances;
    if (oldId) {
      auto it = instances.find(*oldId);
      if (it != instances.end() && IsThis(it->second.Get())) instances.erase(it);
    }
    if (detail::IsBlankId(id)) {
      world().Log().Warning(KindName<K>() + " の ID \"" + id + "\" は無効なため、 " + Name() +
                            " は登録されませんでした。");
      return;
    }
    auto it = instances.find(id);
    if (it != instances.end() && it->second) {
      world().Log().Warning(KindName<K>() + " の ID \"" + id + "\" が " + it->second->Name() +
                            " から " + Name() + " に置き換えられました。");
    }
    K* self = dynamic_cast<K*>(this);
    if (!self) return detail::LogNotOfKind(world(), typeid(*this), KindName<K>());
    instances[id] = self;
  }

  void OnDestroyed() override {
    auto& instances = RegistryOf(world()).instances;
    auto it = instances.find(Id());
    if (it != instances.end() && IsThis(it->second.Get())) instances.erase(it);
  }

 private:
  struct Registry {
    std::map<std::string, Zuq::Engine::Ref<K>, std::less<>> instances;
  };
  static Registry& RegistryOf(Zuq::Engine::World& world) { return world.Statics<Registry>(); }
  static const std::map<std::string, Zuq::Engine::Ref<K>, std::less<>>& Live() {
    static const std::map<std::string, Zuq::Engine::Ref<K>, std::less<>> kNone;
    auto* world = Zuq::Engine::World::CurrentOrNull();
    return world ? RegistryOf(*world).instances : kNone;
  }

  bool IsThis(const K* k) const { return k && static_cast<const IndexedComponent*>(k) == this; }

  bool isAwake_ = false;
};

}  // namespace Util
