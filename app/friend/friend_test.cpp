// The following panel's rows without a network client: the state texts of the first row and the
// emptying of rows past the list. Online marks are shown by the start-up run over the server.

#include "app/friend/friend.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene_object.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace Scenes {
namespace {

class FriendTest : public ::testing::Test {
 protected:
  FriendTest() {
    auto& group = world_.CreateObject("Following");
    panel_ = &group.AddComponent<Friend>();
    panel_->followingGroup = Zuq::Engine::Ref<Zuq::Engine::LayoutGroup>(
        &group.AddComponent<Zuq::Engine::VerticalLayoutGroup>());
    for (int i = 0; i < 3; ++i) {
      auto& row = world_.CreateObject("Row" + std::to_string(i));
      row.transform().SetParent(&group.transform());
      rows_.push_back(&row.AddComponent<FollowingEntry>());
      auto& label = world_.CreateObject("Label");
      label.transform().SetParent(&row.transform());
      texts_.push_back(&label.AddComponent<Zuq::Engine::Text>());
      texts_.back()->SetText("old");
    }
    world_.Step();
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (auto* text : texts_) texts.push_back(text->text());
    return texts;
  }

  Zuq::Engine::World world_;
  Friend* panel_ = nullptr;
  std::vector<FollowingEntry*> rows_;
  std::vector<Zuq::Engine::Text*> texts_;
};

TEST_F(FriendTest, TheFirstRowTellsTheListsStateAndTheOthersAreEmptied) {
  struct Case {
    std::optional<std::vector<std::int64_t>> ids;
    std::int16_t status;
    std::string first;
  };
  const Case cases[] = {
      {std::nullopt, 0, "Please wait..."},
      {std::vector<std::int64_t>{}, 0, "Not following anyone."},
      {std::nullopt, 1003, "Error: 1003"},
      {std::vector<std::int64_t>{}, 1003, "Error: 1003"},
  };
  for (const Case& c : cases) {
    panel_->SetFriendUserIds(c.ids, c.status);
    panel_->UpdateFollowingList();
    EXPECT_EQ(Texts(), (std::vector<std::string>{c.first, "", ""})) << c.first;
    EXPECT_FALSE(rows_[1]->IsUserIdValid());
  }
}

TEST_F(FriendTest, ThreeRowsAndTwoIdsEmptyTheThirdRow) {
  panel_->SetFriendUserIds(std::vector<std::int64_t>{12, 9'000'000'000}, 0);
  panel_->UpdateFollowingList();
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"[OFFLINE] UID: 12", "[OFFLINE] UID: 9000000000", ""}));
  EXPECT_EQ(rows_[1]->UserIdValue(), 9'000'000'000);
  EXPECT_FALSE(rows_[2]->IsUserIdValid());
  EXPECT_FALSE(rows_[2]->IsOnline());
  EXPECT_FALSE(rows_[0]->IsUpdateStatusRunning);
}

TEST_F(FriendTest, TheListOperationsAreNotProvidedAndLeaveNothingRunning) {
  EXPECT_THROW(panel_->StartGetFollowingList(), std::logic_error);
  EXPECT_FALSE(panel_->IsGetFollowingListRunning);
  EXPECT_THROW(panel_->StartRemoveFromFollowingList(12), std::logic_error);
  EXPECT_FALSE(panel_->IsRemoveFromFollowingListRunning);
}

}  // namespace
}  // namespace Scenes
