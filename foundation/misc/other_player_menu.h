#pragma once

// A placeholder for adding another player to the following list from a menu on that player: it
// records that the operation started and runs it, and the operation does nothing yet.

#include <cstdint>

#include "client/network_client.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Util {

class OtherPlayerMenu : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient> networkClient;  // set per scene object

  bool IsAddToFollowingListRunning() const { return isAddToFollowingListRunning_; }
  void StartAddToFollowingList(std::int64_t userId);

 private:
  Zuq::Engine::Routine AddToFollowingList(std::int64_t userId);

  bool isAddToFollowingListRunning_ = false;
};

}  // namespace Util
