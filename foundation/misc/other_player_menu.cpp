/*
 * Sets the running flag, then starts a routine that ends without doing any work.
 */
#include "foundation/misc/other_player_menu.h"

namespace Util {

void OtherPlayerMenu::StartAddToFollowingList(std::int64_t userId) {
  isAddToFollowingListRunning_ = true;
  StartRoutine(AddToFollowingList(userId));
}

Zuq::Engine::Routine OtherPlayerMenu::AddToFollowingList(std::int64_t) {
  co_return;
}

}  // namespace Util
