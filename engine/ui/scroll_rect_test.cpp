/*
 * Checks the arithmetic of scroll views, sliders and layout groups by building small object trees
 * in a World and reading back rectangles, values and recorded events. The fixtures place their
 * root rectangle at the screen origin, so expected numbers can be worked out by hand. Setters take
 * effect at once, while direct edits to a rectangle, the padding or the sibling order are picked
 * up in the late part of world.Step(), so the tests step before checking those.
 */
#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene_object.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/slider.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

// A 100 x 100 view at (0, 0) over a content 300 wide and 1,100 high, its top-left corner pinned
// to the view's.
struct ScrollTest : ::testing::Test {
  // Must stay ahead of the references below: members are initialized in the order they are
  // declared, and those initializers use the world.
  World world;
  SceneObject& view = world.CreateObject("Scroll View");
  RectTransform& viewRect = view.AddComponent<RectTransform>();
  ScrollRect& scroll = view.AddComponent<ScrollRect>();
  SceneObject& contentObject = world.CreateObject("Content", &view.transform());
  RectTransform& content = contentObject.AddComponent<RectTransform>();
  std::vector<Vec2> changes;

  ScrollTest() {
    viewRect.pivot = viewRect.anchorMin = viewRect.anchorMax = {0, 0};
    viewRect.sizeDelta = {100, 100};
    content.anchorMin = content.anchorMax = content.pivot = {0, 1};
    content.sizeDelta = {300, 1100};
    scroll.content = &content;
    scroll.onValueChanged.Add([this](Vec2 v) { changes.push_back(v); });
  }
};

TEST_F(ScrollTest, NormalizedPositionIsTheShareOfTheHiddenPartTravelled) {
  // The content spans x 0 to 300 and y -1000 to 100. Across, nothing has been travelled of the 200
  // hidden; upwards, all 1,000 hidden pixels lie below the view, which reads 1.
  EXPECT_EQ(scroll.NormalizedPosition(), (Vec2{0, 1}));  // the top-left end
  scroll.SetVerticalNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(content.WorldRect().min.y, -250);  // 250 of the 1,000 hidden below the view
  EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0.25f);
  scroll.SetHorizontalNormalizedPosition(1);
  // At 1 the content starts at 0 - 1 * 200 = -200, so its right edge meets the view's at 100.
  EXPECT_FLOAT_EQ(content.WorldRect().max.x, 100);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1], (Vec2{1, 0.25f}));

  scroll.SetVerticalNormalizedPosition(0.25f);  // no change, no event
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ScrollTest, PulledPastAnEndReadsOutsideZeroToOne) {
  scroll.SetVerticalNormalizedPosition(-0.1f);
  EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), -0.1f);
  // The setter left the content's base at 100, so this takes it to -1100, and 1100 / 1000 reads
  // 1.1.
  content.anchoredPosition.y -= 1200;  // dragged down past the top
  world.Step();
  EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1.1f);
  ASSERT_EQ(changes.size(), 2u);  // the move is reported in the late step
  EXPECT_FLOAT_EQ(changes.back().y, 1.1f);
  // A second step with nothing moved must add no event, since the position equals the one last
  // reported.
  world.Step();
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_THROW(scroll.SetVerticalNormalizedPosition(NAN), std::invalid_argument);
}

TEST_F(ScrollTest, AContentThatFitsReadsByWhereItSits) {
  content.sizeDelta = {50, 80};
  // The top edge stays pinned at 100, so a height of 80 puts the base at 20. After the move below
  // it is at -10, which reads 1.
  EXPECT_EQ(scroll.NormalizedPosition(), (Vec2{0, 0}));  // its base above the view's base
  content.anchoredPosition.y -= 30;                      // now below it
  EXPECT_EQ(scroll.NormalizedPosition(), (Vec2{0, 1}));
  // Nothing is hidden, so the value asked for has no weight: 0.5 times 0 leaves the starts level,
  // and that reads 0.
  scroll.SetNormalizedPosition({0.5f, 0.5f});  // the starts are aligned
  EXPECT_EQ(content.WorldRect().min, (Vec2{0, 0}));
  EXPECT_EQ(scroll.NormalizedPosition(), (Vec2{0, 0}));
}

TEST_F(ScrollTest, AViewportOtherThanItself) {
  SceneObject& port = world.CreateObject("Viewport", &view.transform());
  auto& portRect = port.AddComponent<RectTransform>();
  portRect.anchorMin = {0, 0};
  portRect.anchorMax = {1, 1};
  portRect.sizeDelta = {0, -50};  // the lower half of the view... centred: 25 to 75
  scroll.viewport = &portRect;
  EXPECT_EQ(scroll.ViewBounds().Size(), (Vec2{100, 50}));
  // Value 0 aligns the content's base with the viewport's, at 25, and not with the scroll view's
  // own base at 0.
  scroll.SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(content.WorldRect().min.y, 25);
}

TEST(SliderTest, ValueStaysInItsBounds) {
  World world;
  Slider& slider = world.CreateObject("Slider").AddComponent<Slider>();
  std::vector<float> changes;
  slider.onValueChanged.Add([&](float v) { changes.push_back(v); });
  // The held 0 is still within the bounds, so this adds nothing to the changes.
  slider.SetMaxValue(10);
  slider.SetValue(12);
  EXPECT_EQ(slider.Value(), 10);
  slider.SetValue(-1);
  EXPECT_EQ(slider.Value(), 0);
  slider.SetValue(2.6f);
  slider.SetWholeNumbers(true);  // rounds the value it holds
  EXPECT_EQ(slider.Value(), 3);
  slider.SetValue(4.5f);
  // 4.5 is a half and rounds away from zero.
  EXPECT_EQ(slider.Value(), 5);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.5f);
  slider.SetMinValue(6);  // new bounds move it, and say so
  EXPECT_EQ(slider.Value(), 6);
  slider.SetValueWithoutNotify(8);
  slider.SetNormalizedValue(1);
  EXPECT_EQ(slider.Value(), 10);
  // In order: 12 clamped, -1 clamped, 2.6 as given, its rounding, 4.5 rounded, the move to the new
  // minimum, and the normalized 1. The silent 8 is missing from the list.
  EXPECT_EQ(changes, (std::vector<float>{10, 0, 2.6f, 3, 5, 6, 10}));
  slider.SetValue(10);  // unchanged: no event
  EXPECT_EQ(changes.size(), 7u);
  EXPECT_THROW(slider.SetValue(INFINITY), std::invalid_argument);
  // Both bounds are now 10, the case where the normalized value is 0 instead of a division by
  // zero.
  slider.SetMinValue(10);
  EXPECT_EQ(slider.NormalizedValue(), 0);
}

// A 200 x 300 group at (0, 0) with three 50 x 20 children.
struct LayoutTest : ::testing::Test {
  World world;
  SceneObject& group = world.CreateObject("Group");
  RectTransform& groupRect = group.AddComponent<RectTransform>();
  std::vector<RectTransform*> children;

  LayoutTest() {
    groupRect.pivot = groupRect.anchorMin = groupRect.anchorMax = {0, 0};
    groupRect.sizeDelta = {200, 300};
    // The order of creation is the sibling order, which the layout follows.
    for (const char* name : {"A", "B", "C"}) children.push_back(&Child(name, {50, 20}));
  }
  RectTransform& Child(const char* name, Vec2 size) {
    SceneObject& o = world.CreateObject(name, &group.transform());
    auto& r = o.AddComponent<RectTransform>();
    r.sizeDelta = size;
    return r;
  }
  Vec2 TopLeft(const RectTransform& r) const {
    Rect w = r.WorldRect();
    return {w.min.x, w.max.y};
  }
};

TEST_F(LayoutTest, VerticalGroupStacksFromTheTopInsideThePadding) {
  auto& layout = group.AddComponent<VerticalLayoutGroup>();  // placed when enabled
  layout.padding = {10, 0, 5, 0};
  layout.spacing = 4;
  world.Step();  // changed padding: placed again in the late step
  // The first top is 300 - 5 = 295, and each next one is 20 + 4 lower.
  EXPECT_EQ(TopLeft(*children[0]), (Vec2{10, 295}));
  EXPECT_EQ(TopLeft(*children[1]), (Vec2{10, 271}));
  EXPECT_EQ(TopLeft(*children[2]), (Vec2{10, 247}));
  EXPECT_EQ(children[2]->Size(), (Vec2{50, 20}));

  children[0]->sceneObject().SetActive(false);  // a hidden child leaves its place
  children[2]->sizeDelta = {50, 40};
  RectTransform& d = Child("D", {30, 30});
  world.Step();
  EXPECT_EQ(TopLeft(*children[1]), (Vec2{10, 295}));
  EXPECT_EQ(TopLeft(*children[2]), (Vec2{10, 271}));
  // B takes the first place at 295 and C the next at 271; C is now 40 high, so D starts at 271 -
  // 44 = 227.
  EXPECT_EQ(TopLeft(d), (Vec2{10, 227}));

  // No step is needed here, because the children are anchored to the group's corner and their
  // rectangles are worked out from it.
  groupRect.anchoredPosition = {100, 100};  // the children go with the group
  EXPECT_EQ(TopLeft(d), (Vec2{110, 327}));
}

TEST_F(LayoutTest, HorizontalGroupRunsFromTheLeftAndFollowsReordering) {
  auto& layout = group.AddComponent<HorizontalLayoutGroup>();
  layout.spacing = 5;
  world.Step();
  EXPECT_EQ(TopLeft(*children[0]), (Vec2{0, 300}));
  EXPECT_EQ(TopLeft(*children[2]), (Vec2{110, 300}));
  // The order becomes C, A, B, with left edges at 0, 55 and 110.
  children[2]->transform().SetSiblingIndex(0);
  world.Step();
  EXPECT_EQ(TopLeft(*children[2]), (Vec2{0, 300}));
  EXPECT_EQ(TopLeft(*children[1]), (Vec2{110, 300}));
  // The late step compares which children there are and their sizes, not their positions, so it
  // misses this move. Rebuild places them without comparing.
  children[1]->anchoredPosition = {0, 0};  // moved by hand: stays until something changes
  world.Step();
  EXPECT_NE(TopLeft(*children[1]), (Vec2{110, 300}));
  layout.Rebuild();
  EXPECT_EQ(TopLeft(*children[1]), (Vec2{110, 300}));
}

}  // namespace
}  // namespace Zuq::Engine
