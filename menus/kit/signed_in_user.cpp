/*
 * Looks up the signed-in user anew on each call, caching nothing, and answers the administrator
 * question through that same lookup.
 */
#include "menus/kit/signed_in_user.h"

#include "engine/world.h"
#include "startup/connect/connection_manager.h"

namespace Menus {

const Util::IUserFacts* SignedInUserFacts(Zuq::Engine::World& world) {
  if (const auto* service = world.FindService<Util::IUserFacts>()) return service;
  const ConnectionManager* manager = ConnectionManager::Current();
  if (!manager || !manager->UserInformation()) return nullptr;
  // A borrowed pointer into the manager's user information; the caller must not delete it.
  return &*manager->UserInformation();
}

bool IsAdministrator(Zuq::Engine::World& world) {
  const Util::IUserFacts* user = SignedInUserFacts(world);
  return user && user->IsAdministrator();
}

}  // namespace Menus
