// The option lists and the option selector: stepping within the entries the user may pick,
// refused indexes, focus and the horizontal action, the buttons, generated labels.

#include "menus/menu/option_selector.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/input/raw_input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "menus/menu/ok_dialog.h"
#include "menus/menu/setting_options.h"
#include "menus/testing/menus_world.h"

namespace Menus {
namespace {

using nlohmann::json;
using Zuq::Engine::Key;
using Zuq::Engine::LogLevel;

// Template "{0}" (table "Probe", entry "Label"), so a generated name reads as its label.
json SerialList(int count, int administratorOnly, const char* format, int offset) {
  // The administrators' entries are a count, not a list of indexes: they are the last ones. With
  // 11 and 1, index 10 is theirs.
  return {{"kind", "serial"},
          {"caption", {{"table", "Probe"}, {"entry", "Caption"}}},
          {"description", {{"table", "Probe"}, {"entry", "Description"}}},
          {"countOfAllItems", count},
          {"countOfAdministratorOnlyItems", administratorOnly},
          {"itemTemplate", {{"name", {{"table", "Probe"}, {"entry", "Label"}}}}},
          {"format", format},
          {"indexOffset", offset}};
}

// A window "Probe" holding one selector "Probe" (its object's name) on an 11-entry list whose
// last entry is for administrators, with the focus target, texts and step buttons the settings
// windows use.
class ProbeWindow : public MenuWindow {
 public:
  Zuq::Engine::Ref<OptionSelector> selector;
};

// One world per test with the list, the text table and the window prefab. The prefab's callback
// captures this fixture and writes to its members, so the fixture has to stay in place while the
// window is in use.
struct Fixture : Testing::MenusWorld {
  // Loaded by a member initializer, which works because the base class, and with it the world, is
  // built first.
  SettingOptions& list = SettingOptions::Load(world, "Probe", SerialList(11, 1, "Number", 0));
  // The index read from the selector at each onChange, in order. Tests clear it after their own
  // setup steps.
  std::vector<int> changes;
  int focuses = 0;

  Fixture() {
    AddTable("en", "Probe",
             {{"Caption", "Probe"},
              {"Description", "What it does"},
              {"Label", "{0}"},
              {"Own", "hand-written"}});
    catalog.AddPrefab("Window/Probe", [this](Zuq::Engine::SceneObject& root) {
      root.AddComponent<Zuq::Engine::RectTransform>();
      root.AddComponent<Zuq::Engine::Canvas>();
      // OnWake searches the parents for a mode applier. Without one the selector would still take
      // focus but ignore the horizontal action.
      root.AddComponent<Util::ControlInputManager::UiControlModeApplier>();
      auto& window = root.AddComponent<ProbeWindow>();
      auto& object = world.CreateObject("Probe", &root.transform());
      object.AddComponent<Zuq::Engine::RectTransform>();
      auto& selector = object.AddComponent<OptionSelector>();
      selector.settingOptions = Zuq::Engine::Ref<SettingOptions>(&list);
      // Builds a named child with a size and an image. The names matter, since tests find the
      // widgets by paths such as "Probe/NextButton".
      auto widget = [&](const char* name) -> Zuq::Engine::SceneObject& {
        auto& child = world.CreateObject(name, &object.transform());
        child.AddComponent<Zuq::Engine::RectTransform>().sizeDelta = {50, 50};
        child.AddComponent<Zuq::Engine::Image>();
        return child;
      };
      auto& focus = widget("Focus");
      focus.SetTag(std::string(Util::kCursorTargetTag));
      selector.focusTarget =
          Zuq::Engine::Ref<Zuq::Engine::Selectable>(&focus.AddComponent<Zuq::Engine::Selectable>());
      // Pairs each child name with the address of the selector field it fills, so that both texts
      // are built the same way.
      for (auto [name, field] :
           {std::pair{"Caption", &selector.caption}, std::pair{"Option", &selector.option}}) {
        auto& text = widget(name);
        text.AddComponent<Zuq::Engine::Text>();
        auto& binding = text.AddComponent<Zuq::Engine::LocalizeStringEvent>();
        // Without this the binding would resolve its string but nothing here would carry it to the
        // Text that the tests read.
        BindToText(binding);
        *field = Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent>(&binding);
      }
      auto controller = std::make_shared<Zuq::Engine::AnimatorController>();
      // The controller has a single state and no transition that uses up the trigger, so "Pressed"
      // stays set until a test resets it. Both buttons share the controller, while each has its
      // own Animator to hold the trigger.
      controller->parameters.push_back({"Pressed", Zuq::Engine::AnimatorParameterType::Trigger});
      controller->layers.push_back({"Base", {{"Normal", 1.0f, true}}, 0});
      for (auto [name, field] : {std::pair{"PreviousButton", &selector.previousButton},
                                 std::pair{"NextButton", &selector.nextButton}}) {
        auto& button = widget(name);
        button.AddComponent<Zuq::Engine::Animator>().SetController(controller);
        *field = Zuq::Engine::Ref<Zuq::Engine::Button>(&button.AddComponent<Zuq::Engine::Button>());
      }
      // Hooked while the prefab is built, so changes are recorded from the start of the window's
      // life.
      selector.onChange.Add([this](OptionSelector& s) { changes.push_back(s.SelectedIndex()); });
      selector.onFocus.Add([this](OptionSelector&) { ++focuses; });
      window.selector = Zuq::Engine::Ref<OptionSelector>(&selector);
    });
  }

  // Throws instead of using ASSERT_NE, because GoogleTest's fatal assertions work only in
  // functions that return void. The exception fails the test before the null window is used.
  ProbeWindow& Open() {
    ProbeWindow* window = OpenAndSettle<ProbeWindow>("Probe");
    if (!window) throw std::runtime_error("the probe window did not open");
    return *window;
  }
  // Expects the name of a child the fixture gave an Animator, "PreviousButton" or "NextButton", as
  // the lookup result is used unchecked.
  Zuq::Engine::Animator& AnimatorOf(ProbeWindow& window, const char* button) {
    return *window.sceneObject()
                .transform()
                .Find(std::string("Probe/") + button)
                ->sceneObject()
                .GetComponent<Zuq::Engine::Animator>();
  }
};

// Ten steps from index 0 tell the two ranges apart: a user with 10 entries goes 1 to 9 and wraps
// to 0, while an administrator with 11 ends on 10.
TEST(OptionSelector, AUserStepsWithinTheUserEntriesAndAnAdministratorReachesTheTail) {
  for (bool administrator : {false, true}) {
    SCOPED_TRACE(administrator ? "administrator" : "user");
    // A new fixture per round, so the index and the recorded changes start afresh.
    Fixture f;
    // Set before the window opens, so the selector sees the right user from its first frame.
    f.userFacts.administrator = administrator;
    OptionSelector& selector = *f.Open().selector;
    EXPECT_EQ(selector.CountOfOptions(), administrator ? 11 : 10);
    std::vector<int> visited;
    for (int i = 0; i < 10; ++i) {
      selector.MoveNext();
      visited.push_back(selector.SelectedIndex());
    }
    const std::vector<int> expected = administrator
                                          ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                                          : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(f.changes, expected) << "one onChange per step";
    // The eleventh step is the administrator's wrap, from 10 back to 0.
    if (administrator) {
      selector.MoveNext();
      EXPECT_EQ(selector.SelectedIndex(), 0);
    }
    // Both rounds are at 0 by now. Stepping back from there lands on the last entry of the range,
    // count - 1: 10 or 9.
    selector.SelectedIndex(0);
    selector.MovePrevious();
    EXPECT_EQ(selector.SelectedIndex(), administrator ? 10 : 9);
  }
}

TEST(OptionSelector, RefusesAnIndexOutsideTheWholeListAndIgnoresTheSameIndex) {
  Fixture f;
  OptionSelector& selector = *f.Open().selector;
  // Starts from an index other than the default 0, so a refusal that reset the index would show.
  // The change and the log are cleared so that only what follows is counted.
  selector.SelectedIndex(4);
  f.changes.clear();
  f.world.Log().Clear();
  // The nearest values outside the range on either side: 11 equals the count, and -1 is just below
  // the first index.
  for (int refused : {11, -1}) {
    selector.SelectedIndex(refused);
    EXPECT_EQ(selector.SelectedIndex(), 4);
  }
  std::vector<std::string> errors;
  // Only errors are compared, so other log levels do not disturb the expected texts.
  for (const auto& entry : f.world.Log().Entries()) {
    if (entry.level == LogLevel::Error) errors.push_back(entry.text);
  }
  // The texts give the object's name, the refused value and the count of the whole list, 11, not
  // the user's 10.
  EXPECT_EQ(errors, (std::vector<std::string>{"Probe に範囲外の値が指定されました: 11/11",
                                              "Probe に範囲外の値が指定されました: -1/11"}));
  selector.SelectedIndex(4);
  EXPECT_TRUE(f.changes.empty());
  // Still the two errors from the refusals, so setting the current index again is neither logged
  // nor raised.
  EXPECT_EQ(f.world.Log().Count(LogLevel::Error), 2u);
  // The administrators' entry is in the list: a user may be shown it when it is set.
  selector.SelectedIndex(10);
  // Just the one change, as the list was cleared after the move to 4.
  EXPECT_EQ(f.changes, std::vector<int>{10});
  ASSERT_NE(selector.SelectedItem(), nullptr);
  // GetItem answers an index outside the list with null instead of throwing.
  EXPECT_EQ(f.list.GetItem(11), nullptr);
  EXPECT_EQ(f.list.GetItem(-1), nullptr);
}

TEST(OptionSelector, ShowsTheCaptionAndTheSelectedEntrysName) {
  Fixture f;
  ProbeWindow& window = f.Open();
  EXPECT_EQ(f.driver.Text(window.sceneObject(), "Probe/Caption"), "Probe");
  // Index 0 reads "1", since the Number format counts from one.
  EXPECT_EQ(f.driver.Text(window.sceneObject(), "Probe/Option"), "1");
  window.selector->MoveNext();
  // A frame passes before the text is read again.
  f.world.Step();
  EXPECT_EQ(f.driver.Text(window.sceneObject(), "Probe/Option"), "2");
}

TEST(OptionSelector, TheHorizontalActionStepsWhileItHasTheFocusInItsWindowsMode) {
  Fixture f;
  ProbeWindow& window = f.Open();
  OptionSelector& selector = *window.selector;
  f.input.Press(Key::UpArrow);  // cursor mode
  f.world.StepFrames(2);
  ASSERT_TRUE(f.control.IsUiCursorEnabled());
  // Selects the focus target directly, so the test does not depend on how navigation would reach
  // it.
  f.events.SetSelected(&selector.focusTarget->sceneObject());
  // Several frames with the focus held, so that an onFocus raised on each of them would be
  // counted.
  f.world.StepFrames(3);
  EXPECT_EQ(f.focuses, 1) << "once, on the first focused frame";
  EXPECT_TRUE(selector.IsFocused());

  Zuq::Engine::Animator& next = f.AnimatorOf(window, "NextButton");
  Zuq::Engine::Animator& previous = f.AnimatorOf(window, "PreviousButton");
  f.input.Press(Key::RightArrow);
  f.world.StepFrames(3);
  EXPECT_EQ(selector.SelectedIndex(), 1);
  EXPECT_TRUE(next.GetTrigger("Pressed"));
  // Only the button that stands for the pressed direction plays its transition.
  EXPECT_FALSE(previous.GetTrigger("Pressed"));
  // The trigger would otherwise stay set. After this reset, a repeated transition in the next two
  // frames would set it again.
  next.ResetTrigger("Pressed");
  f.world.StepFrames(2);
  EXPECT_FALSE(next.GetTrigger("Pressed")) << "one press, one transition";

  // Back to 0 so that the left arrow has to wrap. The fixture's user is not an administrator, so
  // it lands on 9, the last of 10 entries.
  selector.SelectedIndex(0);
  f.input.Press(Key::LeftArrow);
  f.world.StepFrames(2);
  EXPECT_EQ(selector.SelectedIndex(), 9);
  EXPECT_TRUE(previous.GetTrigger("Pressed"));
  // Stepping does not count as gaining the focus again.
  EXPECT_EQ(f.focuses, 1);

  // The previous button steps and gives the focus back to the focus target.
  f.driver.Click(window.sceneObject(), "Probe/PreviousButton");
  // One click moves one entry, from 9 to 8.
  EXPECT_EQ(selector.SelectedIndex(), 8);
  EXPECT_EQ(f.events.Selected(), &selector.focusTarget->sceneObject());

  // Another window's mode on top: the action is not this selector's.
  OkDialogDirector::ShowOkDialog(Zuq::Engine::LocalizedString("Probe", "Caption"));
  f.world.StepFrames(3);
  // The selection is put back on the selector by hand, so that it has the focus and only the
  // dialog's mode can keep the key from it.
  f.events.SetSelected(&selector.focusTarget->sceneObject());
  f.world.Step();
  f.input.Press(Key::RightArrow);
  f.world.StepFrames(2);
  // Unchanged from the click, so the right arrow did not reach it.
  EXPECT_EQ(selector.SelectedIndex(), 8);
}

TEST(OptionSelector, WithoutEntriesTheStepsDoNothing) {
  Fixture f;
  SettingOptions& empty = SettingOptions::Load(f.world, "Empty", SerialList(0, 0, "Number", 0));
  OptionSelector& selector = *f.Open().selector;
  // Swapped in after the window has opened on the full list, so the index stays at its initial 0.
  selector.settingOptions = Zuq::Engine::Ref<SettingOptions>(&empty);
  f.changes.clear();
  // CountOfOptions is 0, so neither call gets as far as SelectedIndex.
  selector.MoveNext();
  selector.MovePrevious();
  EXPECT_EQ(selector.SelectedIndex(), 0);
  EXPECT_TRUE(f.changes.empty());
  // Index 0 is itself outside an empty list.
  EXPECT_EQ(selector.SelectedItem(), nullptr);
}

// Each generated entry's name, resolved.
std::vector<std::string> Names(Testing::MenusWorld& f, const SettingOptions& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.CountOfAllItems(); ++i) {
    // The index stays below CountOfAllItems, so GetItem has an entry to return.
    names.push_back(list.GetItem(i)->Name.GetLocalizedString(f.world));
  }
  return names;
}

TEST(SettingOptionsSerial, LabelsByFormatAndOffsetAndHandWrittenEntriesKeepTheirOwnName) {
  Fixture f;
  EXPECT_EQ(Names(f, f.list).front(), "1");
  struct Case {
    const char* format;
    int offset;
    std::vector<std::string> names;
  };
  // The offset is added to the index before the label is made: Number with -1 turns index 0 into
  // -1 and prints "0", and AlphabetUpper with 2 starts two letters after "A".
  const Case cases[] = {
      {"Number", 0, {"1", "2", "3"}},
      {"Number", -1, {"0", "1", "2"}},
      {"AlphabetUpper", 2, {"C", "D", "E"}},
      {"AlphabetLower", 0, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto& list = SettingOptions::Load(f.world, c.format, SerialList(3, 0, c.format, c.offset));
    EXPECT_EQ(Names(f, list), c.names);
  }
  // Only index 1 has its own entry. The third still reads "3", because labels follow the position
  // and not the number of generated entries.
  json withOwn = SerialList(3, 0, "Number", 0);
  withOwn["specificSettingOptionItems"] = {
      {{"index", 1}, {"item", {{"name", {{"table", "Probe"}, {"entry", "Own"}}}}}}};
  auto& own = SettingOptions::Load(f.world, "Own", withOwn);
  EXPECT_EQ(Names(f, own), (std::vector<std::string>{"1", "hand-written", "3"}));
  // Generated again when the asset is enabled: the same entries.
  static_cast<SettingOptionsSerial&>(own).EnsureItems();
  EXPECT_EQ(Names(f, own), (std::vector<std::string>{"1", "hand-written", "3"}));
}

TEST(SettingOptions, AMalformedListIsRefusedAndLoadsNothing) {
  Fixture f;
  // The fixture's own list is already loaded, so the count is compared with this one instead of
  // zero.
  const std::size_t loaded = f.world.FindSettingsAssets<SettingOptions>().size();
  json noTemplate = SerialList(3, 0, "Number", 0);
  // The template is required for a serial list, so reading it throws.
  noTemplate.erase("itemTemplate");
  json individual = {{"kind", "individual"},
                     {"caption", {{"table", "Probe"}, {"entry", "Caption"}}},
                     {"items", {{{"name", {{"table", "Probe"}, {"entry", "Own"}}}}}},
                     {"countOfAdministratorOnlyItems", 2}};
  // Each list breaks one rule. In the first, index 26 would need a 27th letter; in the second,
  // index 0 with offset -1 falls before the alphabet.
  const json refused[] = {
      SerialList(27, 0, "AlphabetUpper", 0),  // past "Z"
      SerialList(3, 0, "AlphabetLower", -1),  // before "a"
      SerialList(-1, 0, "Number", 0),
      SerialList(3, 4, "Number", 0),  // a tail longer than the list
      SerialList(3, 0, "Roman", 0),
      noTemplate,
      individual,  // two administrators' entries of one
      json{{"kind", "other"}},
  };
  for (const json& list : refused) {
    SCOPED_TRACE(list.dump());
    // Any exception type will do: a missing key throws from the JSON library, the other rules from
    // the list's own checks.
    EXPECT_ANY_THROW(SettingOptions::Load(f.world, "Refused", list));
  }
  // A refused list must leave nothing behind, neither in the count of assets nor under its name.
  EXPECT_EQ(f.world.FindSettingsAssets<SettingOptions>().size(), loaded);
  EXPECT_EQ(SettingOptions::Find(f.world, "Refused"), nullptr);
}

}  // namespace
}  // namespace Menus
