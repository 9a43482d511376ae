/*
 * Plays the part of the network for a remote player: the tests hand reports to a view they own,
 * step the world and look at the action running and at where the body went. A report takes effect
 * on the body in the next step, so the two come in pairs. Appearance fetches go to a scripted
 * source that stays unanswered until a test answers it, which lets changes arrive while a fetch is
 * open. Frames last 1/60 s, and the expected speeds and positions are derived from that.
 */
#include "world/characters/other_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "world/characters/profile_card_presenter.h"
#include "world/characters/testing.h"

namespace Scenes::Character {
namespace {

using Zuq::Engine::Vec3;
using ZuqgNetworkClient::NetworkViewInternal;
using GroundingState = Common::InGameCharacter::GroundingState;
using State = BasePlayer::NetworkPlayerState;
using UserPosition = ZuqgNetworkClient::INetworkAttachment::UserPosition;
using BasicInformation2 = Zuqg::Protocol::Api::BasicInformation2;

constexpr std::int64_t kUser = 42;

// Appearance fetches the test answers by hand.
struct ScriptedSource final : IBasicInformationSource {
  struct Request final : IBasicInformationRequest {
    bool complete = false;
    std::optional<BasicInformation2> record;
    bool IsComplete() const override { return complete; }
    std::optional<BasicInformation2> Result() const override { return record; }
  };
  std::vector<std::shared_ptr<Request>> requests;
  std::shared_ptr<IBasicInformationRequest> Fetch(ZuqgNetworkClient::NetworkClient*,
                                                  std::int64_t) override {
    // The list keeps a share of the request, so that Answer can complete it after the routine has
    // received it.
    return requests.emplace_back(std::make_shared<Request>());
  }
  // Without a name the request completes with no record. The index must be that of a request
  // already made, or at() throws.
  void Answer(std::size_t i, std::optional<std::string> name) {
    if (name) {
      BasicInformation2 record;
      record.DisplayName.Str(*name);
      record.Race = 3;
      requests.at(i)->record = record;
    }
    requests.at(i)->complete = true;
  }
};

class OtherPlayerTest : public ::testing::Test {
 protected:
  OtherPlayerTest() {
    auto owned = std::make_unique<ScriptedSource>();
    // The world owns the source; this pointer is for the tests to count and answer requests.
    source_ = owned.get();
    w_.world.SetService<IBasicInformationSource>(std::move(owned));
  }

  // A remote player at `at` bound to a test-made view there.
  OtherPlayer& Remote(Vec3 at, std::uint8_t version = 0, State state = State::OnGround,
                      std::uint8_t seq = 0) {
    // The view has no client, so a destroyed player cannot look it up again.
    view_ = std::make_unique<NetworkViewInternal>(nullptr, Position(at, state, seq, 0, version));
    auto& o = w_.Character<Common::InGameCharacterPassive>("Other", at);
    auto& other = o.AddComponent<OtherPlayer>();
    o.SetActive(true);
    other.AttachNetworkView(*view_);
    return other;
  }
  static UserPosition Position(Vec3 at, State state, std::uint8_t seq, std::int16_t direction,
                               std::uint8_t version) {
    UserPosition p;
    p.Uid = kUser;
    p.Position = {at.x, at.y, at.z};
    p.Direction = direction;
    p.UserState = BasePlayer::GetUserStateFrom(state, seq);
    p.ExParam.assign(10, 0);
    // The first byte is the equipment version; the other nine stay 0.
    p.ExParam[0] = version;
    return p;
  }
  void Report(Vec3 at, State state = State::OnGround, std::uint8_t seq = 0,
              std::int16_t direction = 0, std::uint8_t version = 0) {
    view_->Update(Position(at, state, seq, direction, version));
  }
  static const OtherPlayer::Follow* FollowOf(const OtherPlayer& p) {
    return std::get_if<OtherPlayer::Follow>(&p.CurrentAction().kind);
  }
  static const OtherPlayer::Jump* JumpOf(const OtherPlayer& p) {
    return std::get_if<OtherPlayer::Jump>(&p.CurrentAction().kind);
  }
  // Steps until the replayed jump has landed (at most 5 s).
  void UntilLanded(OtherPlayer& p) {
    for (int i = 0; i < 300; ++i) {
      w_.world.Step();

      const auto* jump = JumpOf(p);
      // The body is also OnGround before take-off, so the flag is needed to tell a landing from a
      // run-up.
      if (jump && jump->alreadyTookOff && p.GetGroundingState() == GroundingState::OnGround) return;
    }
    ADD_FAILURE() << "never landed";
  }

  Testing::CharacterWorld w_;
  ScriptedSource* source_ = nullptr;
  std::unique_ptr<NetworkViewInternal> view_;
};

TEST_F(OtherPlayerTest, FollowsAtTheSpeedOfTheDelayAndTeleportsWhenImplausible) {
  auto& p = Remote({0, 0, 0});
  w_.world.StepFrames(12);
  Report({2, 0, 0});
  w_.world.Step();
  ASSERT_NE(FollowOf(p), nullptr);
  // The 12 frames and the two added by the report make 14/60 s, and 2 units in that time are 8.571
  // a second.
  EXPECT_NEAR(FollowOf(p)->speed, 8.571f, 0.01f);
  EXPECT_FALSE(FollowOf(p)->isTooFar);
  EXPECT_NEAR(p.transform().Position().x, 8.571f / 60, 1e-3);

  w_.world.StepFrames(12);
  // After 13 of the 14 frames x is about 1.86. The remaining 5.14 units in 15/60 s, 13 frames and
  // two more, would need about 20.6 a second, so the character is put there instead.
  Report({7, 0, 0});
  w_.world.Step();
  EXPECT_TRUE(FollowOf(p)->isTooFar);
  EXPECT_EQ(p.transform().Position(), (Vec3{7, 0, 0}));

  w_.world.StepFrames(12);
  // 50 units in 15/60 s are 200 a second, yet a dive is moved and not teleported: the first frame
  // covers about 3.3 units.
  Report({57, 0, 0}, State::Diving);
  w_.world.Step();
  EXPECT_FALSE(FollowOf(p)->isTooFar);
  EXPECT_EQ(p.GetGroundingState(), GroundingState::Jumping);
  EXPECT_NEAR(p.transform().Position().x, 7 + FollowOf(p)->speed / 60, 1e-3);
  EXPECT_GT(FollowOf(p)->speed, 14);  // far beyond what a walk would teleport at
}

TEST_F(OtherPlayerTest, ReportsAfterFramesOfNoTimeGoStraightThere) {
  auto& p = Remote({0, 0, 0});
  // A frame of no time leaves the delay at 0, so the next report has nothing to divide its
  // distance by.
  w_.world.Step(Zuq::Engine::TimeSpan{});
  Report({1, 0, 0});
  w_.world.Step(Zuq::Engine::TimeSpan{});
  EXPECT_EQ(p.transform().Position(), (Vec3{1, 0, 0}));
  Report({1, 0, 0});  // no distance and no time: no speed at all
  w_.world.Step(Zuq::Engine::TimeSpan{});
  EXPECT_EQ(FollowOf(p)->speed, 0);
  // A dive is not teleported, so here the infinite speed itself has to carry the body there in one
  // step.
  Report({2, 1, 0}, State::Diving);
  w_.world.Step(Zuq::Engine::TimeSpan{});
  EXPECT_LT(Vec3::Distance(p.transform().Position(), {2, 1, 0}), 1e-5f);
  // The same follow goes on in frames that do take time, where its infinite speed must still give
  // finite positions.
  w_.world.StepFrames(3);
  EXPECT_TRUE(std::isfinite(p.transform().Position().y));
}

TEST_F(OtherPlayerTest, ACounterChangeReplaysOneRunningJump) {
  auto& p = Remote({0, 0, 0}, 0, State::OnGround, 3);
  // Walked down onto the floor, where a sender's body rests (a skin width above it).
  w_.world.StepFrames(12);
  // This report also makes 3 the current counter, so that the 4 below is a change.
  Report({0, -0.5f, 0}, State::OnGround, 3);
  w_.world.StepFrames(20);
  const Vec3 takeoff = p.transform().Position();
  Report(takeoff, State::RunningJump, 4, 0);
  w_.world.Step();
  // The same jump is reported four more times during the replay, as a sender in the air would do;
  // none of these may start another.
  for (int i = 0; i < 4; ++i) {
    w_.world.StepFrames(12);
    Report(takeoff, State::RunningJump, 4, 0);
  }
  UntilLanded(p);
  EXPECT_EQ(p.JumpsStarted(), 1);
  EXPECT_NEAR(p.transform().Position().x, takeoff.x + 6.42f, 0.01f);
  EXPECT_NEAR(p.transform().Position().z, takeoff.z, 0.01f);
  // The landed jump is still the current action with counter 4, so a late repeat is ignored as
  // well.
  Report(p.transform().Position(), State::RunningJump, 4, 0);
  w_.world.StepFrames(3);
  EXPECT_EQ(p.JumpsStarted(), 1);
}

TEST_F(OtherPlayerTest, AFarTakeoffIsReachedBySnappingAfterTheCatchUpTime) {
  auto& p = Remote({0, 0, 0});
  Report({3, 0, 0}, State::VerticalJump, 1);
  // The run-up may last 0.3 s, about 18 frames. After 17 the character is still on its way; three
  // more take it past the limit, and it is put at the take-off point.
  w_.world.StepFrames(17);
  EXPECT_LT(p.transform().Position().x, 2.2f);
  EXPECT_FALSE(JumpOf(p)->alreadyTookOff);
  w_.world.StepFrames(3);
  EXPECT_TRUE(JumpOf(p)->alreadyTookOff);
  EXPECT_NEAR(p.transform().Position().x, 3, 1e-5);
  EXPECT_EQ(p.GetGroundingState(), GroundingState::Jumping);
}

TEST_F(OtherPlayerTest, AJumpOverAVoidYieldsToTheNextReportAfterThreeSeconds) {
  auto& p = Remote({500, 0, 0});
  Report({500, 0, 0}, State::VerticalJump, 1);
  // The 168 frames and the step below stay under the 3 s limit, and there is no floor to land on,
  // so the walking reports wait while the jump goes on.
  for (int i = 0; i < 14; ++i) {  // 2.8 s of walking reports
    w_.world.StepFrames(12);
    Report({500, 0, 0}, State::OnGround, 1);
  }
  w_.world.Step();
  ASSERT_NE(JumpOf(p), nullptr);
  // Now about 3.2 s have passed since take-off, so the waiting follow may end the jump although
  // the body never landed.
  w_.world.StepFrames(24);
  Report({500, 0, 0}, State::OnGround, 1);
  w_.world.Step();
  ASSERT_NE(FollowOf(p), nullptr);
  EXPECT_EQ(p.GetGroundingState(), GroundingState::OnGround);
  EXPECT_EQ(p.transform().Position(), (Vec3{500, 0, 0}));
}

TEST_F(OtherPlayerTest, OneFetchAtATimeAndOneMoreForChangesMeanwhile) {
  auto& p = Remote({0, 0, 0}, 255);
  w_.world.Step();
  ASSERT_EQ(source_->requests.size(), 1u);
  source_->Answer(0, "first");
  w_.world.Step();
  Report({0, 0, 0}, State::OnGround, 0, 0, 0);  // 255 -> 0
  w_.world.Step();
  ASSERT_EQ(source_->requests.size(), 2u);
  // The second request is still open, so these three changes are remembered as one wish for
  // another fetch.
  for (std::uint8_t version : {1, 2, 3}) {
    Report({0, 0, 0}, State::OnGround, 0, 0, version);
    w_.world.Step();
  }
  EXPECT_EQ(source_->requests.size(), 2u);
  source_->Answer(1, "second");
  w_.world.StepFrames(2);
  // The answer ends the second fetch, and the routine goes round once more by itself, with no new
  // report.
  ASSERT_EQ(source_->requests.size(), 3u);
  source_->Answer(2, "newest");
  w_.world.StepFrames(3);
  EXPECT_EQ(source_->requests.size(), 3u);
  EXPECT_EQ(p.InGameCharacter()->Caption()->Text(), "newest");
  // Race 3 in the record, as Answer sets it, reads as KOY.
  EXPECT_EQ(p.AvatarEquipments()->race, Race::KOY);
}

TEST_F(OtherPlayerTest, AFailedFetchShowsQuestionMarksAndTheDefaults) {
  auto& p = Remote({0, 0, 0});
  w_.world.Step();
  source_->Answer(0, std::nullopt);  // a success without a record reads as a failure
  w_.world.Step();
  EXPECT_EQ(p.InGameCharacter()->Caption()->Text(), "???");
  EXPECT_EQ(p.AvatarEquipments(), Common::AvatarEquipments());
}

TEST(OtherPlayerWithoutClientTest, AViewWithoutAClientFailsTheFetchAtOnce) {
  Testing::CharacterWorld w;
  // With no client and no scripted source in this world, the fetch has to fail by itself within
  // the first step.
  ZuqgNetworkClient::NetworkViewInternal view(nullptr, UserPosition{});
  auto& o = w.Character<Common::InGameCharacterPassive>("Other", {0, 0, 0});
  auto& p = o.AddComponent<OtherPlayer>();
  o.SetActive(true);
  p.AttachNetworkView(view);
  w.world.Step();
  EXPECT_EQ(p.InGameCharacter()->Caption()->Text(), "???");
  EXPECT_EQ(p.AvatarEquipments(), Common::AvatarEquipments());
}

TEST_F(OtherPlayerTest, AUserMissingFromAFrameLosesTheCharacter) {
  auto& p = Remote({0, 0, 0});
  Zuq::Engine::Ref<OtherPlayer> ref(&p);
  w_.world.Step();
  view_->Deactivate();
  view_.reset();  // the client frees the view right after deactivating it
  // The view is gone, but its character is destroyed with the next step and not within the
  // deactivation.
  EXPECT_TRUE(ref);
  w_.world.Step();
  EXPECT_FALSE(ref);
  w_.world.StepFrames(3);
}

TEST_F(OtherPlayerTest, ADestroyedPlayerLeavesTheViewItsDefaultBehaviour) {
  auto& p = Remote({0, 0, 0});
  w_.world.Destroy(p.sceneObject());
  w_.world.Step();
  // The view has no client, so OnDestroyed could not give it its default handlers back. The update
  // handler finds its weak handle empty and runs the default update instead.
  Report({1, 0, 0});  // no character to move, and no call into a freed player
  w_.world.Step();
}

using Presenter = Testing::RecordingPresenter;

TEST_F(OtherPlayerTest, ProfileCardsAreOpenedThroughThePresenter) {
  auto& p = Remote({0, 0, 0});
  p.ShowProfileCard();
  // 42 is kUser: the warning names the user whose card was not shown.
  EXPECT_TRUE(w_.world.Log().Contains(Zuq::Engine::LogLevel::Warning, "42"));
  auto owned = std::make_unique<Presenter>();
  auto& presenter = *owned;
  w_.world.SetService<IProfileCardPresenter>(std::move(owned));
  p.ShowProfileCard();
  BasicInformation2 guest;
  // This status reads as a guest, so the card comes without the follow buttons.
  guest.OnlineStatus = 4;
  p.BasicInformation = guest;
  p.ShowProfileCard();
  Common::AvatarEquipments xan;
  xan.race = Race::XAN;
  p.AvatarCustomizer()->UpdateCustomAvatar(&xan);
  p.ShowProfileCard();
  // The call before the presenter was set and the one for race XAN leave no entry. The first entry
  // has the follow buttons because no record had arrived to mark the user as a guest.
  EXPECT_EQ(presenter.shown,
            (std::vector<std::pair<std::int64_t, bool>>{{kUser, true}, {kUser, false}}));
}

}  // namespace
}  // namespace Scenes::Character
