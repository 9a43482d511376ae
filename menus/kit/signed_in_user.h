#pragma once

// The signed-in user as the windows see it: the world's Util::IUserFacts service when one is set
// (a tool or a test standing in for the account), else the connection manager's user
// information. Main thread only.

#include "foundation/constants/user_facts.h"

namespace Zuq::Engine {
class World;
}

namespace Menus {

// None without a service and without user information.
const Util::IUserFacts* SignedInUserFacts(Zuq::Engine::World& world);
// False without a signed-in user.
bool IsAdministrator(Zuq::Engine::World& world);

}  // namespace Menus
