/*
 * Creates copies of catalogue templates and hands each an argument that it can read while it is
 * still waking up. The argument first waits on a stack kept per world, then moves into the
 * component once the copy exists. The component also remembers its template's key, with which it
 * releases the catalogue entry when it is destroyed.
 */
#include "foundation/core/component_with_load_argument.h"

namespace Util {

using Zuq::Engine::AssetCatalog;
using Zuq::Engine::SceneObject;
using Zuq::Engine::Transform;
using Zuq::Engine::World;

namespace {

// The arguments of the creations under way in a world, innermost last.
struct ArgumentsInTransit {
  std::vector<std::any> stack;
};

}  // namespace

const std::any& ComponentWithLoadArgument::Argument() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::any kNone;
  if (hasArgument_) return argumentInternal_;
  const auto& inTransit = world().Statics<ArgumentsInTransit>().stack;
  // The innermost creation is the one now waking. If A's wake step creates B, B reads its own
  // argument, and A's is on top again once B is done.
  return inTransit.empty() ? kNone : inTransit.back();
}

ComponentWithLoadArgument& ComponentWithLoadArgument::Instantiate(SceneObject& templateRoot,
                                                                  std::any argument,
                                                                  Transform* parent, Finder find) {
  World& world = templateRoot.world();
  AssetCatalog& catalog = AssetCatalog::Of(world);
  std::string key = catalog.KeyOfTemplate(templateRoot);
  auto& inTransit = world.Statics<ArgumentsInTransit>().stack;
  // Copied and not moved, because the component takes over the original further down.
  inTransit.push_back(argument);
  // Pops in a destructor, so the stack is also restored when a wake step, the finder or the check
  // below throws.
  struct Pop {
    std::vector<std::any>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{inTransit};
  // The copy's wake steps run inside this call and read the argument in transit.
  SceneObject& copy = catalog.Instantiate(templateRoot, parent);
  ComponentWithLoadArgument* component = find(copy);
  if (!component) {
    // The copy is already in the world, so it is removed before the error is raised.
    world.DestroyImmediate(copy);
    throw std::invalid_argument("the copy of \"" + key + "\" lost its component");
  }
  component->argumentInternal_ = std::move(argument);
  component->hasArgument_ = true;
  component->template_ = &templateRoot;
  component->templateKey_ = std::move(key);
  return *component;
}

void ComponentWithLoadArgument::OnDestroyed() {
  // An empty key means that Instantiate did not set up this component, or that its entry was
  // already released; clearing the key below prevents a second release.
  if (templateKey_.empty()) return;
  if (auto* catalog = world().FindService<AssetCatalog>()) catalog->Release(templateKey_);
  templateKey_.clear();
}

void ComponentWithLoadArgument::LogMissingComponent(const std::string& key,
                                                    const std::string& kind) {
  World::Current().Log().Error("catalogue entry \"" + key + "\" has no " + kind +
                               " on its root object");
}

void ComponentWithLoadArgument::LogLoadFailed(const std::string& key) {
  World::Current().Log().Error("loading catalogue entry \"" + key + "\" failed");
}

}  // namespace Util
