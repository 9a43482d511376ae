/*
 * Follows three toggles through one group: exclusive switching, the rule for clicks, leaving the
 * group, and destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_object.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

TEST(ToggleGroupTest, OneOnAtATime) {
  World world;
  SceneObject& tabs = world.CreateObject("Tabs");
  auto& group = tabs.AddComponent<ToggleGroup>();
  std::vector<std::string> changes;
  std::vector<Toggle*> toggles;
  for (const char* name : {"A", "B", "C"}) {
    auto& t = world.CreateObject(name, &tabs.transform()).AddComponent<Toggle>();
    t.SetGroup(&group);
    t.onValueChanged.Add(
        [&changes, name](bool on) { changes.push_back(name + std::string(on ? "+" : "-")); });
    toggles.push_back(&t);
  }
  toggles[0]->SetIsOn(true);
  // A is switched off before C reports its own change, so the record must hold A- ahead of C+.
  toggles[2]->SetIsOn(true);
  EXPECT_EQ(changes, (std::vector<std::string>{"A+", "A-", "C+"}));
  toggles[2]->OnPointerClick();  // the one that is on stays on
  EXPECT_TRUE(toggles[2]->IsOn());
  group.allowSwitchOff = true;
  toggles[2]->OnPointerClick();
  EXPECT_FALSE(toggles[2]->IsOn());

  toggles[1]->SetGroup(nullptr);  // out of the group: independent again
  toggles[1]->SetIsOn(true);
  // Switching A on would turn B off if B were still a member.
  toggles[0]->SetIsOn(true);
  EXPECT_TRUE(toggles[1]->IsOn());
  // C's reference turns empty with its object and is passed over, and B left earlier, so only A
  // remains.
  world.DestroyImmediate(toggles[2]->sceneObject());
  EXPECT_EQ(group.Toggles(), (std::vector<Toggle*>{toggles[0]}));
}

}  // namespace
}  // namespace Zuq::Engine
