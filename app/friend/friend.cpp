#include "app/friend/friend.h"

#include <stdexcept>

#include "client/network_client.h"
#include "engine/localization/smart_format.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"

namespace Scenes {

namespace {
// Lowers a running flag however the call it guards ends.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
};
}  // namespace

// ---- FollowingEntry ----

void FollowingEntry::OnFirstFrame() {
  TextWidget();
}

Zuq::Engine::Text* FollowingEntry::TextWidget() {
  if (!textWidget_) {
    textWidget_ = Zuq::Engine::Ref<Zuq::Engine::Text>(
        sceneObject().GetComponentInChildren<Zuq::Engine::Text>());
  }
  return textWidget_.Get();
}

std::string FollowingEntry::Text() const {
  if (!UserId) return "";
  const std::vector<Zuq::Engine::FormatArgument> arguments{isOnline_ ? "ONLINE" : "OFFLINE",
                                                           static_cast<long long>(*UserId)};
  return Zuq::Engine::SmartFormat("[{0}] UID: {1}", arguments);
}

void FollowingEntry::StartUpdateStatus(const ZuqgNetworkClient::NetworkClient* networkClient,
                                       std::optional<std::int64_t> userId) {
  IsUpdateStatusRunning = true;
  UserId = userId;
  isOnline_ = userId && networkClient && networkClient->GetNetworkView(*userId) != nullptr;
  if (Zuq::Engine::Text* text = TextWidget()) text->SetText(Text());
  IsUpdateStatusRunning = false;
}

// ---- Friend ----

std::vector<FollowingEntry*> Friend::Rows() const {
  std::vector<FollowingEntry*> rows;
  if (!followingGroup) return rows;
  for (Zuq::Engine::Transform* child : followingGroup->sceneObject().transform().Children()) {
    if (auto* entry = child->sceneObject().GetComponent<FollowingEntry>()) rows.push_back(entry);
  }
  return rows;
}

void Friend::SetFriendUserIds(std::optional<std::vector<std::int64_t>> ids, std::int16_t status) {
  friendUserIds_ = std::move(ids);
  getFriendListResultStatus_ = status;
}

void Friend::UpdateFollowingList() {
  const std::vector<FollowingEntry*> rows = Rows();
  if (friendUserIds_ && !friendUserIds_->empty()) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::optional<std::int64_t> id;
      if (i < friendUserIds_->size()) id = (*friendUserIds_)[i];
      rows[i]->StartUpdateStatus(networkClient.Get(), id);
    }
    return;
  }
  std::string state;
  if (getFriendListResultStatus_ != 0) {
    const std::vector<Zuq::Engine::FormatArgument> arguments{int{getFriendListResultStatus_}};
    state = Zuq::Engine::SmartFormat("Error: {0}", arguments);
  } else if (friendUserIds_) {
    state = "Not following anyone.";
  } else {
    state = "Please wait...";
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i]->StartUpdateStatus(nullptr, std::nullopt);
    if (i == 0) {
      if (auto* text = rows[0]->sceneObject().GetComponentInChildren<Zuq::Engine::Text>()) {
        text->SetText(state);
      }
    }
  }
}

void Friend::StartGetFollowingList() {
  RunningFlag running(IsGetFollowingListRunning);
  GetFollowingList();
}

void Friend::StartRemoveFromFollowingList(std::int64_t userId) {
  RunningFlag running(IsRemoveFromFollowingListRunning);
  RemoveFromFollowingList(userId);
}

void Friend::GetFollowingList() {
  throw std::logic_error("Friend.GetFollowingList is not implemented");
}

void Friend::RemoveFromFollowingList(std::int64_t) {
  throw std::logic_error("Friend.RemoveFromFollowingList is not implemented");
}

}  // namespace Scenes
