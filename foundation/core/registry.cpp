#include "foundation/core/registry.h"

#include "foundation/core/kind_name.h"

namespace Util::detail {

void LogNotOfKind(Zuq::Engine::World& world, const std::type_info& actual,
                  const std::string& kind) {
  world.Log().Error(KindName(actual) + " is registered as " + kind +
                    " but is not one, and is not registered");
}

}  // namespace Util::detail
