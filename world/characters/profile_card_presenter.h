#pragma once

// Opens another user's profile card: a world service the menus fill in. Characters ask it when
// their caption is clicked; without one they log a warning and open nothing.

#include <cstdint>

namespace Scenes::Character {

class IProfileCardPresenter {
 public:
  virtual ~IProfileCardPresenter() = default;
  virtual void ShowOtherProfileCard(std::int64_t userId, bool canFollow) = 0;
};

}  // namespace Scenes::Character
