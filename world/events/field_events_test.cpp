// The field's zones and small components in the characters' test world (60 frames and 50
// physics steps a second): the local player, a remote passive body, a dynamic canvas seen by the
// main camera and the UI driver.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/assets/asset_catalog.h"
#include "engine/screen.h"
#include "engine/ui/testing/ui_driver.h"
#include "foundation/settings/settings_testing.h"
#include "startup/fade/fade.h"
#include "world/characters/testing.h"
#include "world/events/actionable_area.h"
#include "world/events/browser_launcher.h"
#include "world/events/collision_effect_generator.h"
#include "world/events/into_area.h"
#include "world/transport/field_area_manager.h"
#include "world/transport/position_marker.h"

namespace Scenes::Field {
namespace {

using Zuq::Engine::BoxCollider;
using Zuq::Engine::CharacterController;
using Zuq::Engine::SceneObject;
using Zuq::Engine::Vec3;

constexpr int kRemoteLayer = 8;

// Counts the physics steps (it steps before the zones' components: it was made first).
class PhysicsStepCounter : public Zuq::Engine::Component {
 public:
  // Read before and after a wait, so that a test can measure it in physics steps.
  int steps = 0;

 protected:
  void OnPhysicsStep() override { ++steps; }
};

// The stage that the tests share: a 1000 by 500 screen with a canvas of the same size, a loaded
// button template, and two characters parked at z -10, outside the zones that the tests build.
// Zone makes a trigger box around a component; Place puts a character somewhere and gives physics
// the time to notice.
class FieldEventsTest : public ::testing::Test {
 protected:
  FieldEventsTest() {
    steps_ = &world_.CreateObject("Steps").AddComponent<PhysicsStepCounter>();
    Zuq::Engine::Screen::Of(world_).SetResolution(1000, 500, Zuq::Engine::FullScreenMode::Windowed);
    w_.camera.sceneObject().SetTag(Zuq::Engine::Camera::kMainCameraTag);
    w_.camera.transform().SetPosition({0, 2, -20});
    SceneObject& canvasObject = world_.CreateObject("Canvas");
    canvas_ = &canvasObject.AddComponent<Zuq::Engine::Canvas>();
    auto& rect = canvasObject.AddComponent<Zuq::Engine::RectTransform>();
    rect.pivot = {0, 0};
    rect.sizeDelta = {1000, 500};
    canvasObject.AddComponent<Util::DynamicCanvas>();

    auto& catalog = Zuq::Engine::AssetCatalog::Of(world_);
    // The root carries the follower and the action component, and both point at a child named
    // Button, the name by which the click test finds it.
    catalog.AddPrefab("UI/ActionButton", [](SceneObject& root) {
      root.AddComponent<Zuq::Engine::RectTransform>().sizeDelta = {80, 40};
      SceneObject& button = root.world().CreateObject("Button", &root.transform());
      button.AddComponent<Zuq::Engine::RectTransform>().sizeDelta = {80, 40};
      auto& b = button.AddComponent<Zuq::Engine::Button>();
      root.AddComponent<Util::PositionStalkerScreenSpaceOverlay>().uiObject = &button;
      root.AddComponent<StalkingActionButton>().button = &b;
    });
    // The load gets one step to complete before its result is read.
    auto load = catalog.LoadPrefabAsync("UI/ActionButton");
    world_.Step();
    buttonTemplate_ = load.Result();
    me_ = &w_.LocalPlayer({0, 0, -10});
    remote_ = &w_.Character<Character::Common::InGameCharacterPassive>("Remote", {5, 0, -10},
                                                                       kRemoteLayer);
    remote_->SetActive(true);
    world_.StepFrames(2);
  }

  // A trigger box carrying T, its collider set before T wakes.
  template <class T>
  T& Zone(std::string name, Vec3 center, Vec3 size = {4, 2, 4}) {
    SceneObject& o = world_.CreateObject(std::move(name));
    // While the object is inactive, T does not wake on being added, so the button template
    // assigned after AddComponent is in place by then too.
    o.SetActive(false);
    o.transform().SetPosition(center);
    auto& box = o.AddComponent<BoxCollider>();
    // The default size reaches 2 to each side and 1 up and down: around (0, 1, 5) it spans x -2 to
    // 2, y 0 to 2 and z 3 to 7.
    box.size = size;
    box.SetIsTrigger(true);
    T& zone = o.AddComponent<T>();
    if constexpr (std::is_same_v<T, ActionableArea>)
      zone.stalkingActionButtonTemplate = buttonTemplate_;
    o.SetActive(true);
    return zone;
  }

  // Writes the position directly, then waits. Three frames are 0.05 s, which holds at least two
  // physics steps of 0.02 s, so the zones have seen the change when this returns.
  void Place(SceneObject& character, Vec3 at) {
    character.transform().SetPosition(at);
    world_.StepFrames(3);
  }
  // Searches the whole world instead of asking one zone, so a doubled or leftover copy shows up as
  // well. The loaded template does not count: tests expect an empty list before anyone enters.
  std::vector<StalkingActionButton*> Buttons() {
    return world_.FindObjectsOfType<StalkingActionButton>();
  }
  // Only for objects that have a controller: the result is dereferenced unchecked.
  CharacterController& ControllerOf(SceneObject& o) {
    return *o.GetComponent<CharacterController>();
  }

  Character::Testing::CharacterWorld w_;
  // Refers into `w_`, so it stays declared after it: members are built in this order.
  Zuq::Engine::World& world_ = w_.world;
  PhysicsStepCounter* steps_;
  Zuq::Engine::Canvas* canvas_;
  SceneObject* buttonTemplate_;
  Character::MyPlayer* me_;
  SceneObject* remote_;
};

// ---------------------------------------------------------------- the trigger base

// Counts what the base passes on, as an earshot or a seat would.
class CountingZone : public CharacterControllerColliderAddon {
 public:
  int enters = 0;
  int exits = 0;
  // Turns negative if an exit ever comes without its enter: 2 enters and 3 exits would give -1.
  int lowest = 0;  // of enters - exits

 protected:
  void OnColliderEnter(Zuq::Engine::Collider&) override { ++enters; }
  void OnColliderExit(Zuq::Engine::Collider*) override {
    ++exits;
    lowest = std::min(lowest, enters - exits);
  }
};

// The counts run on through the whole test. Two characters come in, then a transport, a disabling
// and a destruction each try to unbalance them; the end must be 2 enters, 2 exits and nobody held.
TEST_F(FieldEventsTest, TheBasePassesOnOneEnterAndOneExitPerStayWhateverTheEngineReports) {
  auto& zone = Zone<CountingZone>("Earshot", {0, 1, 5});
  SceneObject& me = me_->sceneObject();
  Place(me, {0, 0, 5});
  Place(*remote_, {1, 0, 5});
  EXPECT_EQ(zone.StayingCount(), 2u);

  // A transport inside: the engine reports a second entry, the base none.
  me_->GetComponent<Character::Common::InGameCharacter>()->Transport({-1, 0, 5}, {0, 0, 1});
  world_.StepFrames(5);
  EXPECT_EQ(zone.enters, 2);

  // Disabled inside: gone without a report; moved out and enabled again: no exit twice.
  ControllerOf(*remote_).SetEnabled(false);
  // Five frames hold at least four physics steps, more than the two that an unreported leaver
  // needs to be noticed.
  world_.StepFrames(5);
  EXPECT_EQ(zone.exits, 1);
  remote_->transform().SetPosition({5, 0, -10});
  ControllerOf(*remote_).SetEnabled(true);
  world_.StepFrames(5);
  EXPECT_EQ(zone.exits, 1);
  EXPECT_EQ(zone.StayingCount(), 1u);

  // Destroyed inside: its exit is passed on without the collider.
  world_.Destroy(me);
  world_.StepFrames(5);
  EXPECT_EQ(zone.StayingCount(), 0u);
  // Still 2: neither the transport inside nor the enabling outside counted as an entry.
  EXPECT_EQ(zone.enters, 2);
  EXPECT_EQ(zone.exits, 2);
  EXPECT_EQ(zone.lowest, 0);
}

// ---------------------------------------------------------------- actionable zones

TEST_F(FieldEventsTest, ThePlayerInAnActionableZoneGetsOneFollowingButtonThatRaisesActionOnce) {
  auto& zone = Zone<ActionableArea>("Kiosk", {0, 1, 5});
  int actions = 0;
  zone.action.Add([&] { ++actions; });
  EXPECT_TRUE(Buttons().empty());

  Place(me_->sceneObject(), {0, 0, 5});
  ASSERT_EQ(Buttons().size(), 1u);
  Util::PositionStalker* shown = zone.ShownButton();
  ASSERT_TRUE(shown);
  // The button follows the zone, not the player, and hangs under the fixture's canvas.
  EXPECT_EQ(shown->TargetTransform(), &zone.transform());
  EXPECT_EQ(shown->transform().Parent(), &canvas_->transform());

  Zuq::Engine::Testing::UiDriver ui(world_);
  // Takes the route through the UI, from the child button to the zone's action, instead of calling
  // the action directly.
  ui.Click(shown->sceneObject(), "Button");
  EXPECT_EQ(actions, 1);

  Place(me_->sceneObject(), {0, 0, -10});
  EXPECT_FALSE(zone.ShownButton());
  EXPECT_TRUE(Buttons().empty());
  EXPECT_EQ(actions, 1);
}

TEST_F(FieldEventsTest, DisablingTheZoneTakesTheButtonAndTheColliderAndEnablingItShowsItAgain) {
  auto& zone = Zone<ActionableArea>("Kiosk", {0, 1, 5});
  Place(me_->sceneObject(), {0, 0, 5});
  ASSERT_EQ(Buttons().size(), 1u);

  zone.SetEnabled(false);
  world_.Step();
  EXPECT_FALSE(zone.ShownButton());
  EXPECT_TRUE(Buttons().empty());
  EXPECT_FALSE(zone.GetComponent<BoxCollider>()->Enabled());
  // The player still stands inside; the zone let go of it because it was disabled.
  EXPECT_EQ(zone.StayingCount(), 0u);

  zone.SetEnabled(true);
  // The player has not moved. The collider is on again, so physics reports the player afresh, and
  // that brings the button back.
  world_.StepFrames(3);
  EXPECT_TRUE(zone.GetComponent<BoxCollider>()->Enabled());
  EXPECT_EQ(Buttons().size(), 1u);
}

TEST_F(FieldEventsTest, AControllerDisabledInsideLosesTheButtonAtTheSecondPhysicsStep) {
  auto& zone = Zone<ActionableArea>("Kiosk", {0, 1, 5});
  Place(me_->sceneObject(), {0, 0, 5});
  ASSERT_TRUE(zone.ShownButton());

  ControllerOf(me_->sceneObject()).SetEnabled(false);
  // Counted in physics steps, not frames: at 60 frames and 50 steps a second some frames run no
  // step and none needs more than one, so a reading after each frame is exact.
  const int disabledAt = steps_->steps;
  int goneAt = -1;
  // Bounded, so that a button that never goes ends the loop with `goneAt` at -1 and fails the
  // check below.
  for (int frame = 0; frame < 10 && goneAt < 0; ++frame) {
    world_.Step();
    if (!zone.ShownButton()) goneAt = steps_->steps;
  }
  // Two, because the mark from the last step before the disabling is still set. The first step
  // finds it set and clears it; no Stay sets it again, so the second step finds it clear and
  // passes the exit on.
  EXPECT_EQ(goneAt - disabledAt, 2);
  // The zone forgets the button first; the object gets one more frame to leave the world before
  // the search.
  world_.Step();
  EXPECT_TRUE(Buttons().empty());
}

TEST_F(FieldEventsTest, ATransportWithinTheZoneKeepsTheOneButton) {
  auto& zone = Zone<ActionableArea>("Kiosk", {0, 1, 5});
  Place(me_->sceneObject(), {0, 0, 5});
  Util::PositionStalker* shown = zone.ShownButton();
  ASSERT_TRUE(shown);

  me_->GetComponent<Character::Common::InGameCharacter>()->Transport({1, 0, 5}, {0, 0, 1});
  world_.StepFrames(5);
  // Compares the pointer as well as the count: a button taken away and replaced would also leave
  // exactly one.
  EXPECT_EQ(zone.ShownButton(), shown);
  EXPECT_EQ(Buttons().size(), 1u);
  EXPECT_EQ(zone.StayingCount(), 1u);
}

TEST_F(FieldEventsTest, ARemoteBodyShowsNoButtonAndItsLeavingKeepsThePlayers) {
  auto& zone = Zone<ActionableArea>("Kiosk", {0, 1, 5});
  Place(*remote_, {1, 0, 5});
  EXPECT_TRUE(Buttons().empty());
  EXPECT_EQ(zone.StayingCount(), 1u);  // held, but not the player

  // x -1 against the remote's 1 keeps the two bodies apart with both inside the box.
  Place(me_->sceneObject(), {-1, 0, 5});
  Util::PositionStalker* shown = zone.ShownButton();
  ASSERT_TRUE(shown);
  // This exit reaches the same zone while the player is held, and must not be taken for the
  // player's own.
  Place(*remote_, {5, 0, -10});
  EXPECT_EQ(zone.ShownButton(), shown);
  EXPECT_EQ(Buttons().size(), 1u);
  EXPECT_EQ(zone.StayingCount(), 1u);
}

// ---------------------------------------------------------------- entry zones and transporters

TEST_F(FieldEventsTest, AnEntryZoneActsOnceForAnyCharacterThatComesIn) {
  auto& zone = Zone<IntoArea>("Gate", {10, 1, 0});
  int actions = 0;
  zone.action.Add([&] { ++actions; });
  Place(*remote_, {10, 0, 0});
  // About 25 more physics steps of standing inside: the zone acts on entries only, so these must
  // not raise the action again.
  world_.StepFrames(30);
  EXPECT_EQ(actions, 1);

  zone.SetEnabled(false);
  // Checked without a step in between: OnDisabled switches the collider within SetEnabled itself.
  EXPECT_FALSE(zone.GetComponent<BoxCollider>()->Enabled());
  Place(me_->sceneObject(), {10, 0, 1});
  EXPECT_EQ(actions, 1);
}

// Adds an area manager, a marker far from the zones and a transporter that names the marker. The
// manager has to exist before anyone enters: a Transporter that finds none only logs a warning.
class TransporterTest : public FieldEventsTest {
 protected:
  TransporterTest() {
    SceneObject& managerObject = world_.CreateObject("FieldAreaManager");
    manager_ = &managerObject.AddComponent<FieldAreaManager>();
    spot_ = &Util::Testing::AddConfigured<PositionMarker>(world_, "Spot", [](PositionMarker& m) {
      m.id = "spot";
      // Zero, so that the arrival can be checked against the marker's own position.
      m.range = 0;
    });
    spot_->transform().SetPosition({30, 0, 30});
    transporter_ = &Zone<Transporter>("Transporter", {-10, 1, 0});
    transporter_->positionMarkerId = "spot";
  }
  // Frames in which a fade began, over `seconds`.
  int FadesOver(double seconds) {
    int fades = 0;
    // Starting from the present state keeps a fade already under way out of the count. After that
    // only a change from idle to running counts, however many frames the fade lasts.
    bool running = Fading::Fade::IsRunning();
    for (int frame = 0; frame < seconds * 60; ++frame) {
      world_.Step();
      const bool now = Fading::Fade::IsRunning();
      if (now && !running) ++fades;
      running = now;
    }
    return fades;
  }
  FieldAreaManager* manager_;
  PositionMarker* spot_;
  Transporter* transporter_;
};

TEST_F(TransporterTest, ARemoteBodyMovesNothingAndThePlayerIsTakenToTheMarkerUnderOneFade) {
  remote_->transform().SetPosition({-10, 0, 0});
  EXPECT_EQ(FadesOver(3), 0);
  const Vec3 before = me_->transform().Position();
  // The marker is 50 away from the start (30 along x, 40 along z), so half a unit of slack cannot
  // hide a transport.
  EXPECT_LT(Vec3::Distance(before, {0, 0, -10}), 0.5f);

  // z 1 avoids the remote body, which still stands at z 0; both lie within the box's z -2 to 2.
  me_->transform().SetPosition({-10, 0, 1});
  EXPECT_EQ(FadesOver(6), 1);
  const Vec3 at = me_->transform().Position();
  EXPECT_NEAR(at.x, 30, 0.01f);
  EXPECT_NEAR(at.z, 30, 0.01f);
}

// ---------------------------------------------------------------- bumps

// Copies of the bump effect note the frame in which they were made.
class Spark : public Zuq::Engine::Component {
 public:
  std::int64_t madeIn = 0;

 protected:
  void OnWake() override { madeIn = world().Time().frameCount; }
};

// Pushes the local player's controller along `push` every frame.
class Pusher : public Zuq::Engine::Component {
 public:
  // A distance per frame, handed to Move unscaled: 0.3 asks for 18 units a second at 60 frames.
  Vec3 push;

 protected:
  void OnFrame() override {
    if (auto* c = GetComponent<CharacterController>()) c->Move(push);
  }
};

// Loads the spark template and offers one scenario, the player pressed against a box, so that the
// tests differ only in where the box lies and which way the push goes.
class BumpTest : public FieldEventsTest {
 protected:
  BumpTest() {
    auto& catalog = Zuq::Engine::AssetCatalog::Of(world_);
    catalog.AddPrefab("Effects/Spark", [](SceneObject& root) { root.AddComponent<Spark>(); });
    auto load = catalog.LoadPrefabAsync("Effects/Spark");
    world_.Step();
    spark_ = load.Result();
  }
  // A box with the generator (interval 3 s) and the player pressed against it from `from` along
  // `push` every frame from the first frame, for 4 s.
  std::vector<Spark*> PressFor4Seconds(Vec3 boxCenter, Vec3 boxSize, Vec3 from, Vec3 push) {
    auto& box = w_.Box("Box", boxCenter, boxSize);
    auto& generator = box.sceneObject().AddComponent<CollisionEffectGenerator>();
    // The interval keeps its default of 3 s, so the 4 s below have room for one repeat and not for
    // a second.
    generator.effectObject = spark_;
    me_->GetComponent<Character::Common::InGameCharacter>()->Transport(from, {0, 0, 1});
    me_->sceneObject().AddComponent<Pusher>().push = push;
    firstFrame_ = world_.Time().frameCount + 1;  // the generator's first frame
    world_.StepSeconds(4);
    return world_.FindObjectsOfType<Spark>();
  }
  SceneObject* spark_;
  std::int64_t firstFrame_ = 0;
};

TEST_F(BumpTest, TheHeadPressedEveryFrameMakesACopyInItsSecondFrameAndOneIntervalLater) {
  // The ceiling's underside at 1.95, just above the head (1.88 with the skin).
  auto sparks = PressFor4Seconds({0, 2.45f, 20}, {3, 1, 3}, {0, 0, 20}, {0, 0.3f, 0});
  ASSERT_EQ(sparks.size(), 2u);
  std::vector<std::int64_t> frames;
  // Numbered from 1: a copy made in `firstFrame_` itself would read 1.
  for (Spark* s : sparks) frames.push_back(s->madeIn - firstFrame_ + 1);
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames[0], 2);
  // Frame 2 sets the count to 3, and its late step takes off the first 1/60. After frame 181 the
  // count has lost 180/60 and stands at about 0, which still blocks; after frame 182 it is below,
  // so frame 183 makes the copy. Rounding in the float sum can shift this by a frame, hence the
  // tolerance.
  EXPECT_NEAR(static_cast<double>(frames[1]), 183, 1);
  for (Spark* s : sparks) {
    const Vec3 at = s->transform().Position();
    EXPECT_NEAR(at.y, 1.95f, 0.05f);
    EXPECT_NEAR(at.x, 0, 0.6f);
    EXPECT_NEAR(at.z, 20, 0.6f);
    EXPECT_EQ(s->transform().Rotation(), Zuq::Engine::Quat::Identity());
  }
}

TEST_F(BumpTest, SideHitsMakeNothing) {
  // The box is 1 deep around z 21.2, so its near face is at 20.7 and the push along z meets it
  // with the body's side. The generator does not look at the direction of a hit: side hits have to
  // be held back before its reaction is called.
  auto sparks = PressFor4Seconds({0, 1, 21.2f}, {3, 2, 1}, {0, 0, 20}, {0, 0, 0.3f});
  EXPECT_TRUE(sparks.empty());
}

// ---------------------------------------------------------------- browser

TEST(BrowserLauncherTest, OnlyHttpAndHttpsPagesAreOpenedAndEachRefusalWarnsOnce) {
  Zuq::Engine::World world;
  world.LoadSettingsAsset<Util::HostSettings>(
      "HostSettings",
      Util::Testing::HostDocument({{"indexedUrls",
                                    {{{"id", "News"}, {"url", "https://{resource_host}/news"}},
                                     {{"id", "Script"}, {"url", "javascript:alert(1)"}}}}}));
  auto& launcher = world.CreateObject("Launcher").AddComponent<BrowserLauncher>();
  auto& app = Zuq::Engine::Application::Of(world);

  launcher.LaunchBrowser("https://a.test/x");
  // An upper-case scheme is accepted, and the address is passed on as written.
  launcher.LaunchBrowser("HTTP://b.test/");
  launcher.LaunchBrowserById("News");
  EXPECT_THAT(app.OpenedUrls(), ::testing::ElementsAre("https://a.test/x", "HTTP://b.test/",
                                                       "https://res.test/news"));

  // The baseline goes up by one with each refusal, so both a missing and a doubled warning fail
  // the check.
  std::size_t warnings = world.Log().Count(Zuq::Engine::LogLevel::Warning);
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "intent://x", ""}) {
    launcher.LaunchBrowser(url);
    EXPECT_EQ(world.Log().Count(Zuq::Engine::LogLevel::Warning), ++warnings) << url;
  }
  launcher.LaunchBrowserById("Script");
  launcher.LaunchBrowserById("Unknown");
  // Still the three from above: neither a listed page with another scheme nor an unknown id opens
  // anything.
  EXPECT_EQ(app.OpenedUrls().size(), 3u);
  // The warning leaves the refused address out of the log.
  EXPECT_FALSE(world.Log().Contains(Zuq::Engine::LogLevel::Warning, "/etc/passwd"));
}

}  // namespace
}  // namespace Scenes::Field
