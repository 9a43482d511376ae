/*
 * Drives non-player characters frame by frame in a small test world and checks what they leave
 * behind: where a walker stands, which waypoint it heads for, what it wrote to its animator and
 * which cards were opened. The patrol tests share a fixture that lays out waypoints and builds a
 * walker for them, then step the world until the walker arrives, plays its emote or is removed.
 * The last two tests need no fixture: one reads profile card data from JSON, the other talks to a
 * remote player through the chat interface.
 */
#include "world/characters/non_player_character.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/asset_catalog.h"
#include "world/avatars/avatar_customizer.h"
#include "world/avatars/testing.h"
#include "world/characters/other_player.h"
#include "world/characters/testing.h"

namespace Scenes::Character::Common {
namespace {

using Zuq::Engine::Ref;
using Zuq::Engine::Vec3;
using State = NPCPatrolWaypoints::NPCPatrolState;

struct PatrolTest : ::testing::Test {
  Testing::CharacterWorld w_;

  // The callback runs before the world is stepped again, so its flags are in place when the
  // waypoint has its first frame.
  Ref<Waypoint> Point(Vec3 at, const std::function<void(Waypoint&)>& set = {}) {
    auto& o = w_.world.CreateObject("Waypoint");
    o.transform().localPosition = at;
    auto& w = o.AddComponent<Waypoint>();
    if (set) set(w);
    return Ref<Waypoint>(&w);
  }
  // The walker is activated last, so that its first frame finds the avatar and the waypoints in
  // place.
  NPCPatrolWaypoints& Walker(std::vector<Ref<Waypoint>> points, bool withAnimator = false) {
    auto& o = w_.Character<InGameCharacterPhysical>("Walker", {0, 0, 0});
    if (withAnimator) {
      auto& avatar = w_.world.CreateObject("Avatar", &o.transform());
      auto& animator = avatar.AddComponent<Zuq::Engine::Animator>();
      animator.SetController(Testing::AvatarAnimations());
      animator.RecordWrites(true);
    }
    auto& patrol = o.AddComponent<NPCPatrolWaypoints>();
    patrol.waypoints = std::move(points);
    o.SetActive(true);
    return patrol;
  }
};

TEST_F(PatrolTest, AChainWithoutAnEndLoops) {
  std::vector<Ref<Waypoint>> points = {Point({0, 0, 3}), Point({3, 0, 3}), Point({3, 0, 0})};
  auto& patrol = Walker(points);
  std::vector<int> visited;
  // This is 25 s at 60 frames a second. The seven entries checked below need six legs, 3 + 3 + 3 +
  // 4.24 + 3 + 3 or about 19.2 units, and at a kWalkingSpeed of 1.1 the time is enough for 27.5.
  for (int frame = 0; frame < 60 * 25; ++frame) {
    w_.world.Step();
    // An index is noted when it changes, so the list reads 0, 1, 2, 0 and so on however many
    // frames a leg takes.
    if (visited.empty() || visited.back() != patrol.currentPoint) {
      visited.push_back(patrol.currentPoint);
    }
  }
  ASSERT_GE(visited.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(visited[i], static_cast<int>(i % 3)) << i;
  EXPECT_EQ(patrol.patrolState, State::Moving);
}

TEST_F(PatrolTest, AnEndPointStopsTheWalkerAndADeadOneRemovesIt) {
  for (bool dead : {true, false}) {
    auto end = Point({0, 0, 2}, [dead](Waypoint& w) {
      w.isEndPoint = true;
      w.isDead = dead;
    });
    // The weak handle turns false once the walker is destroyed, where a plain reference would
    // dangle.
    Ref<NPCPatrolWaypoints> patrol(&Walker({Point({0, 0, 1}), end}));
    w_.world.StepSeconds(4);
    if (dead) {
      EXPECT_FALSE(patrol) << "removed on arrival";
    } else {
      ASSERT_TRUE(patrol);
      EXPECT_EQ(patrol->patrolState, State::Stop);
      // A walker has arrived once it is within the waypoint's range, 0.5 by default, so it may
      // stop short of 2 by that much.
      EXPECT_NEAR(patrol->transform().Position().z, 2, 0.6f);
    }
  }
}

TEST_F(PatrolTest, AnEmptyChainStandsStill) {
  auto& patrol = Walker({});
  w_.world.StepFrames(3);
  // patrolState begins as Moving, so Stop shows that the patrol itself noticed the empty list.
  EXPECT_EQ(patrol.patrolState, State::Stop);
  EXPECT_EQ(patrol.transform().Position().z, 0);
}

TEST_F(PatrolTest, AnEmoteWaypointPlaysOnceAndWalkingResumesBackInIdle) {
  auto emote = Point({0, 0, 1}, [](Waypoint& w) {
    w.enableEmotion = true;
    w.emotion = Emotion::Surprised;
  });
  auto& patrol = Walker({emote, Point({0, 0, 4}), Point({0, 0, -4})}, true);
  auto* animator = patrol.sceneObject().GetComponentInChildren<Zuq::Engine::Animator>();
  ASSERT_TRUE(w_.world.StepUntil([&] { return patrol.patrolState == State::Emoting; }, 300));
  std::vector<std::string> writes;
  for (const auto& write : animator->Writes()) {
    // HorizontalSpeed belongs to the walk and would bury the emote's own writes, whose order is
    // checked below.
    if (write.parameter != "HorizontalSpeed") writes.push_back(write.Text());
  }
  EXPECT_EQ(writes, (std::vector<std::string>{"IsEmoteEnabled=true", "EmoteIndex=2", "Emote set",
                                              "OneShot set", "LoopOneShot reset"}));
  w_.world.Step();  // the blend into the emote: Idle, but in a transition
  EXPECT_TRUE(animator->IsInTransition(0));
  // Idle during the blend must not be taken for the end of the emote, or the walker would leave
  // before the emote had shown.
  EXPECT_EQ(patrol.patrolState, State::Emoting);
  float z = patrol.transform().Position().z;
  ASSERT_TRUE(w_.world.StepUntil([&] { return patrol.patrolState == State::Moving; }, 300));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));
  EXPECT_NEAR(patrol.transform().Position().z, z, 1e-3f);  // it stood while it played
  // Half a second at 1.1 gives about 0.55 units, so 0.3 leaves a margin.
  w_.world.StepFrames(30);
  EXPECT_GT(patrol.transform().Position().z, z + 0.3f);
}

TEST_F(PatrolTest, AGeneratorOfIntervalZeroReleasesOneWalkerPerFrame) {
  auto& catalog = Zuq::Engine::AssetCatalog::Of(w_.world);
  catalog.AddPrefab(
      "Walker", [](Zuq::Engine::SceneObject& root) { root.AddComponent<NPCPatrolWaypoints>(); });
  auto load = catalog.LoadPrefabAsync("Walker");
  w_.world.Step();
  auto& parent = w_.world.CreateObject("Walkers");
  auto& o = w_.world.CreateObject("Generator");
  // The generator stays inactive while its fields are filled, because OnFirstFrame copies interval
  // into time and the templates must be there before the first release.
  o.SetActive(false);
  o.transform().localPosition = {5, 0, 5};
  auto& generator = o.AddComponent<WalkingNPCGenerator>();
  generator.templates = {load.Result(), load.Result(), load.Result()};
  generator.waypoints = {Point({0, 0, 0})};
  generator.parent = &parent.transform();
  o.SetActive(true);
  std::vector<std::size_t> counts;
  for (int i = 0; i < 5; ++i) {
    w_.world.Step();
    counts.push_back(parent.transform().ChildCount());
  }
  // One child is added per frame until the three templates are used up; the generator does not
  // start over.
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3, 3, 3}));
  auto* walker = parent.transform().Child(0).sceneObject().GetComponent<NPCPatrolWaypoints>();
  EXPECT_EQ(walker->waypoints.size(), 1u);
  EXPECT_EQ(walker->transform().Position(), (Vec3{5, 0, 5}));
  catalog.Release(load);
}

TEST_F(PatrolTest, ACharacterOpensTheServerCardBeforeItsOwnData) {
  auto owned = std::make_unique<Testing::RecordingPresenter>();
  // The world takes ownership below, so the reference is taken before the move and stays good
  // while the world keeps the service.
  auto& presenter = *owned;
  w_.world.SetService<IProfileCardPresenter>(std::move(owned));
  auto& o = w_.Character<InGameCharacterPhysical>("Host", {0, 0, 0});
  auto& npc = o.AddComponent<CustomNonPlayerCharacter>();
  npc.initialAvatarEquipments.faceIndex = 2;
  o.SetActive(true);
  npc.ShowProfileCard();  // nothing to show
  w_.world.Step();
  ASSERT_TRUE(npc.AvatarEquipments());
  EXPECT_EQ(npc.AvatarEquipments()->faceIndex, 2);
  npc.SetProfileCard("Host", ProfileCardData{});
  npc.ShowProfileCard();
  npc.SetProfileCard("Host", std::int64_t{77});
  npc.ShowProfileCard();
  // Three calls leave two entries, since the first had neither id nor data. The data is still kept
  // when 77 is set, so the second entry shows the user id winning over it.
  EXPECT_EQ(presenter.npcCards, (std::vector<std::string>{"Host:data", "Host:77"}));
}

TEST(ProfileCardDataTest, ReadsByFieldNameWithThreeZerosByDefault) {
  auto data = nlohmann::json::parse("{}").get<ProfileCardData>();
  for (const auto* list : {&data.stance, &data.favoriteCharacter, &data.favoriteTitle,
                           &data.favoriteStory, &data.badge}) {
    EXPECT_EQ(*list, (std::array<std::int32_t, 3>{0, 0, 0}));
  }
  data = nlohmann::json::parse(R"({"aliasName1": 4, "pose": 5, "badge": [1, 2, 3],
                                   "badgesBitMask": 6})")
             .get<ProfileCardData>();
  EXPECT_EQ(data.aliasName1, 4);
  EXPECT_EQ(data.pose, ProfileCardPose::PowerUp);
  EXPECT_EQ(data.badge, (std::array<std::int32_t, 3>{1, 2, 3}));
  // Each of these must be refused: a badge list of two instead of three, an unknown pose, text
  // among numbers, 3000000000 above the 32-bit maximum of 2147483647, and an array where an object
  // belongs.
  for (const char* bad : {R"({"badge": [1, 2]})", R"({"pose": 17})", R"({"stance": [1, "x", 3]})",
                          R"({"aliasName2": 3000000000})", R"([])"}) {
    EXPECT_THROW(nlohmann::json::parse(bad).get<ProfileCardData>(), std::invalid_argument) << bad;
  }
}

TEST(ChatCharacterTest, ARemotePlayerAnswersWithItsRecord) {
  Testing::CharacterWorld w;
  auto& o = w.Character<InGameCharacterPassive>("Other", {0, 0, 0});
  auto& player = o.AddComponent<OtherPlayer>();
  o.SetActive(true);
  Messaging::IChatCharacter& chat = player;
  EXPECT_EQ(chat.DisplayName(), std::nullopt);
  Zuqg::Protocol::Api::BasicInformation2 record;
  record.DisplayName.Str(std::string("Rin"));
  record.OnlineStatus = 2;  // the administrator bit
  player.BasicInformation = record;
  EXPECT_EQ(chat.DisplayName(), "Rin");
  EXPECT_TRUE(chat.IsAdministrator());
  EXPECT_TRUE(chat.IsKnownEmotion(Messaging::Emotion::BanBan5Times));
  EXPECT_FALSE(chat.IsKnownEmotion(static_cast<Messaging::Emotion>(40)));
  std::vector<Emotion> played;
  player.InGameCharacter()->AddOnEmotionInvokedListener([&](Emotion e) { played.push_back(e); });
  // No frame is stepped in this test, so the listener must be called within StartEmoteAnimation
  // itself.
  chat.StartEmoteAnimation(Messaging::Emotion::Clap);
  EXPECT_EQ(played, (std::vector<Emotion>{Emotion::Clap}));
}

}  // namespace
}  // namespace Scenes::Character::Common
