#pragma once

// A simple panel of the users the player follows: one text row per user, marked online while the
// network client holds a view of that user (the user is near, on the same server). The panel
// does not fetch the list: its fetch and remove operations exist only as names and fail at once;
// whoever fills the list sets it with SetFriendUserIds. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace Zuq::Engine {
class LayoutGroup;
class Text;
}  // namespace Zuq::Engine

namespace ZuqgNetworkClient {
class NetworkClient;
}

namespace Scenes {

class FollowingEntry : public Zuq::Engine::Component {
 public:
  std::optional<std::int64_t> UserId;
  bool IsUpdateStatusRunning = false;

  bool IsUserIdValid() const { return UserId.has_value(); }
  // Only when IsUserIdValid.
  std::int64_t UserIdValue() const { return *UserId; }
  bool IsOnline() const { return isOnline_; }
  // "" without a user id, else "[ONLINE] UID: 12" or "[OFFLINE] UID: 12".
  std::string Text() const;

  // Takes the id, asks the client whether it holds a view of that user and shows the row's text.
  void StartUpdateStatus(const ZuqgNetworkClient::NetworkClient* networkClient,
                         std::optional<std::int64_t> userId);

 protected:
  void OnFirstFrame() override;

 private:
  Zuq::Engine::Text* TextWidget();

  Zuq::Engine::Ref<Zuq::Engine::Text> textWidget_;
  bool isOnline_ = false;
};

class Friend : public Zuq::Engine::Component {
 public:
  // Scene values: the client handed to the rows, and the group whose children are the rows.
  Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient> networkClient;
  Zuq::Engine::Ref<Zuq::Engine::LayoutGroup> followingGroup;
  bool IsGetFollowingListRunning = false;
  bool IsRemoveFromFollowingListRunning = false;

  // The rows from the list: one id per row (rows past the list's end get none), or, with no list
  // or an empty one, the state in the first row and the others emptied.
  void UpdateFollowingList();

  // The outcome of a list request: the ids (none before a list arrived) and its status (0 for
  // success).
  void SetFriendUserIds(std::optional<std::vector<std::int64_t>> ids, std::int16_t status);

  // Each sets its running flag and calls the operation, which is not provided: it throws
  // std::logic_error, and the flag is down again when it does.
  void StartGetFollowingList();
  void StartRemoveFromFollowingList(std::int64_t userId);

 private:
  static void GetFollowingList();
  static void RemoveFromFollowingList(std::int64_t userId);
  std::vector<FollowingEntry*> Rows() const;

  std::optional<std::vector<std::int64_t>> friendUserIds_;
  std::int16_t getFriendListResultStatus_ = 0;
};

}  // namespace Scenes
