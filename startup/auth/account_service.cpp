/*
 * Finds the settings among the world's statics and turns the build's key macro into their default.
 */
#include "startup/auth/account_service.h"

#include "engine/world.h"

#ifndef ZUQ_COMMON_KEY
#define ZUQ_COMMON_KEY ""
#endif

namespace Auth {

AccountService& AccountService::Of(Zuq::Engine::World& world) {
  return world.Statics<AccountService>();
}

std::string AccountService::BuildCommonKey() {
  return ZUQ_COMMON_KEY;
}

}  // namespace Auth
