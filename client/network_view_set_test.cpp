#include "client/network_view_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ZuqgNetworkClient {
namespace {

using FrameUser = NetworkViewSet::FrameUser;

std::vector<FrameUser> Frame(std::initializer_list<std::int64_t> ids) {
  std::vector<FrameUser> users;
  for (std::int64_t id : ids) users.push_back(FrameUser{id, {}, 0, 0, {}});
  return users;
}

std::vector<std::int64_t> Ids(const NetworkViewSet& set) {
  std::vector<std::int64_t> ids;
  for (const NetworkViewInternal* view : set.InOrder()) ids.push_back(view->UserId());
  return ids;
}

// What scene code sees, frame by frame: views made, updated and deactivated, in order.
TEST(NetworkViewSet, FramesMakeUpdateAndDropViewsInOrder) {
  NetworkViewSet set(nullptr);
  std::vector<std::string> journal;
  const std::function<void(NetworkView&)> watch = [&](NetworkView& view) {
    journal.push_back("made " + std::to_string(view.UserId()));
    view.OnUpdate = [&](NetworkView& v) {
      journal.push_back("moved " + std::to_string(v.UserId()));
    };
    view.OnDeactivated = [&](NetworkView& v) {
      journal.push_back("gone " + std::to_string(v.UserId()));
    };
  };
  struct Step {
    std::vector<FrameUser> frame;
    std::vector<std::string> journal;
    std::vector<std::int64_t> ids;
  };
  const std::vector<Step> steps = {
      {Frame({12, 11}), {"made 12", "made 11"}, {11, 12}},
      {Frame({12, 13}), {"moved 12", "made 13", "gone 11"}, {12, 13}},
      // The same user twice in one frame: made once, then updated.
      {Frame({5, 5, 13, 12}), {"made 5", "moved 5", "moved 13", "moved 12"}, {5, 12, 13}},
      // Leavers go in user id order, whatever the frame's order was.
      {Frame({}), {"gone 5", "gone 12", "gone 13"}, {}},
  };
  for (const Step& step : steps) {
    journal.clear();
    set.Apply(step.frame, watch);
    EXPECT_EQ(journal, step.journal);
    EXPECT_EQ(Ids(set), step.ids);
  }
  EXPECT_EQ(set.Find(12), nullptr);
}

// A user who leaves and comes back gets a new view: nothing of the old one (callbacks, binding,
// activity) carries over, and the old one is not run again.
TEST(NetworkViewSet, AUserWhoComesBackGetsANewView) {
  NetworkViewSet set(nullptr);
  int oldCallbacks = 0;
  set.Apply(Frame({1}), [&](NetworkView& view) {
    view.OnUpdate = [&](NetworkView&) { ++oldCallbacks; };
    view.OnDeactivated = [&](NetworkView&) { ++oldCallbacks; };
    view.Attach(static_cast<Zuq::Engine::SceneObject*>(nullptr));  // active
  });
  set.Apply(Frame({}), nullptr);
  EXPECT_EQ(oldCallbacks, 2);  // an active view's deactivation runs OnDeactivated twice

  NetworkView* fresh = nullptr;
  set.Apply(Frame({1}), [&](NetworkView& view) { fresh = &view; });
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->UserId(), 1);
  EXPECT_FALSE(fresh->IsActive());
  EXPECT_FALSE(fresh->OnDeactivated);
  EXPECT_EQ(fresh->GetSceneObject(), nullptr);
  set.Apply(Frame({1}), nullptr);
  set.Apply(Frame({}), nullptr);
  EXPECT_EQ(oldCallbacks, 2);
}

// Random frames over a few hundred ids, users coming and going in bulk: lookups agree with the
// frame's set for every id after every frame.
TEST(NetworkViewSet, LookupsFollowManyFrames) {
  NetworkViewSet set(nullptr);
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    std::set<std::int64_t> ids;
    const std::size_t count = rng() % 256;
    while (ids.size() < count) ids.insert(static_cast<std::int64_t>(rng() % 700) * 1024);
    std::vector<FrameUser> frame;
    for (std::int64_t id : ids) frame.push_back(FrameUser{id, {}, 0, 0, {}});
    std::shuffle(frame.begin(), frame.end(), rng);
    set.Apply(frame, nullptr);
    ASSERT_EQ(Ids(set), std::vector<std::int64_t>(ids.begin(), ids.end()));
    for (std::int64_t id = 0; id < 700; ++id) {
      const NetworkViewInternal* view = set.Find(id * 1024);
      ASSERT_EQ(view != nullptr, ids.count(id * 1024) == 1) << id;
      if (view) {
        ASSERT_EQ(view->UserId(), id * 1024);
      }
    }
  }
}

}  // namespace
}  // namespace ZuqgNetworkClient
