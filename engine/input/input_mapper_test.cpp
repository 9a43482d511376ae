/*
 * Steps a World with scripted devices and checks what a player's actions answer after each frame,
 * along with map lookup, conflicts and the refusal of bad configuration. Most tests build a
 * Fixture, queue input on its script, call Step so that the input is sampled and evaluated, and
 * only then query. Queries between two steps see the last evaluated frame, so a change to a
 * controller, map or element shows up after the next Step. The refusal cases need no frames: they
 * give documents straight to a bare InputMapper.
 */
#include "engine/input/input_mapper.h"

#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

// The order of the elements matters: tests reach the Jump mapping on Space as elements[2] of the
// main keyboard map. The UI maps leave out "enabled" and the tests count on them starting off.
// Space is bound in both the main and the UI map on purpose, to give FindConflicts something to
// find.
constexpr const char* kMap = R"({
  "actions": ["Move", "Jump", "Look"],
  "players": [{
    "name": "Player", "joysticks": [0],
    "maps": [
      {"controller": "keyboard", "category": "Default", "layout": "Default", "enabled": true,
       "elements": [{"action": "Move", "element": "D"},
                    {"action": "Move", "element": "A", "negative": true},
                    {"action": "Jump", "element": "Space"}]},
      {"controller": "keyboard", "category": "UI", "layout": "Default",
       "elements": [{"action": "Look", "element": "Space"}, {"action": "Look", "element": "Q"}]},
      {"controller": "keyboard", "category": "UI", "layout": "Alternate1",
       "elements": [{"action": "Look", "element": "E"}]},
      {"controller": "joystick", "controllerId": 0, "category": "Default", "layout": "Default",
       "enabled": true,
       "elements": [{"action": "Move", "element": "Axis0"}, {"action": "Jump", "element": "Button0"}]},
      {"controller": "mouse", "category": "Default", "layout": "Default", "enabled": true,
       "elements": [{"action": "Look", "element": "X"}]}
    ]}]
})";

// The members initialize in declaration order, and each needs the one before: the system is
// installed in the world, and the script is taken from the system's source. The cast to a
// reference throws if that source is of another type, so a wrong setup fails here rather than in a
// test.
struct Fixture {
  World world;
  InputSystem& input = InputSystem::Install(world, std::make_unique<ScriptedInputSource>());
  ScriptedInputSource& script = dynamic_cast<ScriptedInputSource&>(input.Source());
  InputPlayer* player = nullptr;
  ActionId move = kNoAction, jump = kNoAction, look = kNoAction;

  Fixture() {
    input.Mapper().Configure(std::string_view(kMap));
    player = input.Mapper().Player("Player");
    move = input.Mapper().Action("Move");
    jump = input.Mapper().Action("Jump");
    look = input.Mapper().Action("Look");
  }
};

TEST(InputMapper, AxesAndButtonsFromEnabledMapsOnly) {
  Fixture f;
  InputPlayer& p = *f.player;

  f.script.Hold(Key::A);
  f.world.Step();
  // D is up and gives 0, A is held and gives 1, negated to -1. That is the largest magnitude, and
  // being at most -0.5 it holds the negative button, not the positive one.
  EXPECT_FLOAT_EQ(p.GetAxis(f.move), -1.0f);
  EXPECT_FALSE(p.GetButton(f.move));
  EXPECT_TRUE(p.GetNegativeButtonDown(f.move));

  // The joystick's axis is larger in magnitude only when it is.
  f.script.JoystickAxis(0, 0, 0.4f);
  // The contributions are now 0, -1 and 0.4, so A still decides the axis. The negative button was
  // already held in the frame before, hence no new down.
  f.world.Step();
  EXPECT_FLOAT_EQ(p.GetAxis(f.move), -1.0f);
  EXPECT_FALSE(p.GetNegativeButtonDown(f.move));
  // With A released, 0.7 is the only contribution left. It passes the 0.5 threshold, so an axis
  // can press a button too.
  f.script.Release(Key::A).JoystickAxis(0, 0, 0.7f);
  f.world.Step();
  EXPECT_FLOAT_EQ(p.GetAxis(f.move), 0.7f);
  EXPECT_TRUE(p.GetButtonDown(f.move));

  // Off: the controller, then the map, then the element mapping.
  p.Joysticks()[0].enabled = false;
  // The stick still reports 0.7, but a disabled controller adds nothing. The action drops from
  // held to not held, which reads as a button up.
  f.world.Step();
  EXPECT_FLOAT_EQ(p.GetAxis(f.move), 0.0f);
  EXPECT_TRUE(p.GetButtonUp(f.move));

  // Space stays held from here to the end of the test, so each later change in Jump comes from the
  // enabled flags alone.
  f.script.Hold(Key::Space);
  f.world.Step();
  EXPECT_TRUE(p.GetButton(f.jump));
  EXPECT_FALSE(p.GetButton(f.look));  // the UI map is off
  p.GetMap(ControllerType::Keyboard, 0, "Default", "Default")->enabled = false;
  f.world.Step();
  EXPECT_FALSE(p.GetButton(f.jump));
  p.GetMap(ControllerType::Keyboard, 0, "Default", "Default")->enabled = true;
  // The map is switched back on first, so that only the element's own flag can keep Jump off.
  p.GetMap(ControllerType::Keyboard, 0, "Default", "Default")->elements[2].enabled = false;
  f.world.Step();
  EXPECT_FALSE(p.GetButton(f.jump));

  // The mouse's X axis is the pointer's movement this frame.
  f.script.Move({12, 0});
  f.world.Step();
  EXPECT_FLOAT_EQ(p.GetAxis(f.look), 12.0f);
  // No new movement is scripted, so the delta falls back to 0. The 12 above also shows that mouse
  // axes are not limited to [-1, 1].
  f.world.Step();
  EXPECT_FLOAT_EQ(p.GetAxis(f.look), 0.0f);
}

TEST(InputMapper, DownUpAndPreviousFrameByFrame) {
  Fixture f;
  InputPlayer& p = *f.player;
  struct Row {
    bool held, down, up, prev;
  };
  f.script.AtFrame(2).Hold(Key::Space);
  f.script.AtFrame(4).Release(Key::Space);
  // One row per frame, starting with the first Step: Space goes down in the second row and up in
  // the fourth. The prev column repeats the held column one row later.
  const Row rows[] = {{false, false, false, false},
                      {true, true, false, false},
                      {true, false, false, true},
                      {false, false, true, true},
                      {false, false, false, false}};
  for (const Row& r : rows) {
    f.world.Step();
    SCOPED_TRACE(f.world.Time().frameCount);
    EXPECT_EQ(p.GetButton(f.jump), r.held);
    EXPECT_EQ(p.GetButtonDown(f.jump), r.down);
    EXPECT_EQ(p.GetButtonUp(f.jump), r.up);
    EXPECT_EQ(p.GetButtonPrev(f.jump), r.prev);
  }
}

TEST(InputMapper, TimedPressCountsGameTimeFromTheDown) {
  Fixture f;
  InputPlayer& p = *f.player;
  f.script.AtSeconds(0.2).Hold(Key::Space);
  TimeSpan downAt{}, firstTimed{};
  while (f.world.Time().time < TimeSpan::FromSeconds(1.5)) {
    f.world.Step();
    if (p.GetButtonDown(f.jump)) downAt = f.world.Time().time;
    // Zero ticks stands for "not seen yet", so only the first frame that passes the timed press is
    // kept.
    if (p.GetButtonTimedPress(f.jump, 0.5f) && firstTimed.ticks == 0) {
      firstTimed = f.world.Time().time;
    }
  }
  EXPECT_GE(firstTimed - downAt, TimeSpan::FromSeconds(0.5));
  // The state is evaluated once per frame, so the answer can turn true up to one frame late, but
  // not a whole frame or more.
  EXPECT_LT(firstTimed - downAt, TimeSpan::FromSeconds(0.5) + kDefaultFrame);
  f.script.Release(Key::Space);
  f.world.Step();
  // Zero seconds would be met by a press of whatever length, so the false comes from the key no
  // longer being held.
  EXPECT_FALSE(p.GetButtonTimedPress(f.jump, 0.0f));
}

TEST(InputMapper, DoublePressWithinThreeTenthsOfASecond) {
  struct Case {
    double secondDown;
    bool doublePress;
  } cases[] = {{0.25, true}, {0.35, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondDown);
    Fixture f;
    f.script.AtSeconds(0.1).Press(Key::Space);
    f.script.AtSeconds(0.1 + c.secondDown).Press(Key::Space);
    int downs = 0, doubles = 0;
    bool doubleInSecondDown = false;
    while (f.world.Time().time < TimeSpan::FromSeconds(1)) {
      f.world.Step();
      if (f.player->GetButtonDown(f.jump)) ++downs;
      if (f.player->GetButtonDoublePressDown(f.jump)) {
        ++doubles;
        // Set only in a frame that reports a double press, and true only if that same frame holds
        // the second down. With the 0.35 gap it keeps its initial false.
        doubleInSecondDown = downs == 2 && f.player->GetButtonDown(f.jump);
      }
    }
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(doubles, c.doublePress ? 1 : 0);
    EXPECT_EQ(doubleInSecondDown, c.doublePress);
  }

  // Three quick downs make one double press; the third starts a new one.
  Fixture f;
  // The down at 0.2 completes a double with the one at 0.1. The down at 0.3 is also within the
  // window of the one before, so without the fresh start the count would be 2.
  for (double t : {0.1, 0.2, 0.3}) f.script.AtSeconds(t).Press(Key::Space);
  int doubles = 0;
  while (f.world.Time().time < TimeSpan::FromSeconds(1)) {
    f.world.Step();
    doubles += f.player->GetButtonDoublePressDown(f.jump);
  }
  EXPECT_EQ(doubles, 1);
}

TEST(InputMapper, ConflictsAndMapsByCategory) {
  Fixture f;
  InputPlayer& p = *f.player;
  ControllerMap* ui = p.GetMap(ControllerType::Keyboard, 0, "UI", "Default");
  ControllerMap* main = p.GetMap(ControllerType::Keyboard, 0, "Default", "Default");
  ASSERT_TRUE(ui && main);
  EXPECT_EQ(p.GetMap(ControllerType::Keyboard, 0, "UI", "Android"), nullptr);

  // Space is shared with the enabled main map; the disabled alternate UI map and other
  // controllers' maps do not count.
  auto conflicts = p.FindConflicts(*ui);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].map, main);
  // The conflict points at the mapping inside the main map, not at a copy, so a caller can change
  // the mapping through it.
  EXPECT_EQ(conflicts[0].element, &main->elements[2]);
  main->elements[2].enabled = false;
  EXPECT_TRUE(p.FindConflicts(*ui).empty());
  main->elements[2].enabled = true;
  main->enabled = false;
  EXPECT_TRUE(p.FindConflicts(*ui).empty());

  // Both UI layouts go on together. The main map differs in category and the joystick map in
  // controller type, so neither is touched.
  p.SetMapsEnabled(true, ControllerType::Keyboard, "UI");
  EXPECT_TRUE(ui->enabled);
  EXPECT_TRUE(p.GetMap(ControllerType::Keyboard, 0, "UI", "Alternate1")->enabled);
  EXPECT_FALSE(main->enabled);
  EXPECT_TRUE(p.GetMap(ControllerType::Joystick, 0, "Default", "Default")->enabled);
}

TEST(InputMapper, UnknownActionsAnswerNothingAndWarnOnce) {
  Fixture f;
  f.script.Hold(Key::Space);
  f.world.Step();
  EXPECT_FALSE(f.player->GetButton("Fly"));
  EXPECT_FALSE(f.player->GetButtonDown("Fly"));
  EXPECT_FLOAT_EQ(f.player->GetAxis("Fly"), 0.0f);
  EXPECT_TRUE(f.player->GetButton("Jump"));
  // Three queries for "Fly" give one warning. The count also covers the whole log, so neither the
  // setup nor the known name "Jump" may warn.
  EXPECT_EQ(f.world.Log().Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(f.world.Log().Contains(LogLevel::Warning, "no action \"Fly\""));
  EXPECT_FALSE(f.player->GetButtonTimedPress(kNoAction, 0));
  // Only three actions exist, so 99 lies past the end of the states and -1 before it. Both read
  // the empty state.
  EXPECT_FALSE(f.player->GetButton(ActionId{99}));
}

TEST(InputMapper, RefusesMalformedDocumentsWhole) {
  // Each text is paired with a part of the expected message, mostly the path to the faulty member.
  // Several documents hold valid actions or players before the fault, which is what makes the
  // emptiness checks below meaningful.
  const std::pair<const char*, const char*> cases[] = {
      {"[1]", "document: not a JSON object"},
      {R"({"actions": ["A", 3]})", "actions[1]: not an action name"},
      {R"({"players": [{"maps": []}]})", "players[0]: missing \"name\""},
      {R"({"players": [{"name": "P", "maps": [{"controller": "wheel", "category": "D",
          "layout": "D"}]}]})",
       "players[0].maps[0]: unknown controller \"wheel\""},
      {R"({"actions": ["A"], "players": [{"name": "P", "maps": [{"controller": "keyboard",
          "category": "D", "layout": "D", "elements": [{"action": "B", "element": "Q"}]}]}]})",
       "players[0].maps[0].elements[0]: unknown action \"B\""},
      {R"({"actions": ["A"], "players": [{"name": "P", "maps": [{"controller": "mouse",
          "category": "D", "layout": "D", "elements": [{"action": "A", "element": "Button9"}]}]}]})",
       "no element \"Button9\" on a mouse"},
      {R"({"players": [{"name": "P", "maps": [
          {"controller": "keyboard", "category": "D", "layout": "L"},
          {"controller": "keyboard", "category": "D", "layout": "L"}]}]})",
       "players[0].maps[1]: a second keyboard map of category \"D\" and layout \"L\""},
      {R"({"players": [{"name": "P", "joysticks": [-1]}]})", "joysticks[0]: not a controller id"},
      {R"({"players": [{"name": "P", "maps": [{"controller": "joystick", "category": "D",
          "layout": "D", "enabled": 1}]}]})",
       "\"enabled\" is not true or false"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    // A new mapper for each case, so whatever is found in it afterwards was left by that one
    // document.
    World world;
    InputMapper mapper(world.Log());
    try {
      mapper.Configure(std::string_view(text));
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    EXPECT_EQ(mapper.ActionCount(), 0u);
    EXPECT_TRUE(mapper.Players().empty());
  }

  // A second document adds to the first; a map it repeats is refused.
  Fixture f;
  f.input.Mapper().Configure(std::string_view(
      R"({"actions": ["Move", "Extra"], "players": [{"name": "Player", "joysticks": [1]}]})"));
  // "Move" is already known and keeps its single entry, so 3 + 1 gives 4. The player is matched by
  // name and gains joystick 1 beside joystick 0.
  EXPECT_EQ(f.input.Mapper().ActionCount(), 4u);
  EXPECT_EQ(f.player->Joysticks().size(), 2u);
  EXPECT_THROW(f.input.Mapper().Configure(std::string_view(
                   R"({"players": [{"name": "Player", "maps": [{"controller": "mouse",
                   "category": "Default", "layout": "Default"}]}]})")),
               std::invalid_argument);
}

}  // namespace
}  // namespace Zuq::Engine
