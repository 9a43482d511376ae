#include "engine/debug_console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/world.h"

namespace Zuq::Engine {
namespace {

using ::testing::ElementsAre;

struct Page : DebugOptionsObject {
  bool flag = false;
  int level = 5;
  int invoked = 0;
};

class DebugConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto page = std::make_unique<Page>();
    Page* p = page.get();
    console.Register(
        std::move(page),
        {DebugConsole::Bool(
             "A", "Flag", [p] { return p->flag; }, [p](bool v) { p->flag = v; }),
         DebugConsole::Int(
             "B", "Level", IntRange{0, 10}, [p] { return p->level; }, [p](int v) { p->level = v; }),
         DebugConsole::ReadOnlyInt("A", "Count", [p] { return p->invoked; }),
         DebugConsole::Action("B", "Poke", [p] { ++p->invoked; })});
    page_ = p;
    console.PropertyChanged().Add([this](const std::string& name) { changed.push_back(name); });
  }

  World world;
  DebugConsole& console = DebugConsole::Of(world);
  Page* page_ = nullptr;
  std::vector<std::string> changed;
};

TEST_F(DebugConsoleTest, OptionsAreGroupedByCategoryInDeclarationOrder) {
  EXPECT_EQ(console.Current(), page_);
  EXPECT_THAT(console.Categories(), ElementsAre("A", "B"));
  std::vector<std::string> names;
  for (const DebugOption* o : console.OptionsIn("A")) names.push_back(o->name);
  EXPECT_THAT(names, ElementsAre("Flag", "Count"));
  EXPECT_EQ(console.Find("Level")->range->max, 10);
  EXPECT_EQ(console.Find("Nothing"), nullptr);
}

TEST_F(DebugConsoleTest, SetRunsTheSetterThenReportsTheChange) {
  console.Set("Flag", true);
  console.Set("Level", 10);
  console.Invoke("Poke");
  EXPECT_TRUE(std::get<bool>(console.Get("Flag")));
  EXPECT_EQ(std::get<int>(console.Get("Level")), 10);
  EXPECT_EQ(std::get<int>(console.Get("Count")), 1);
  console.ReportPropertyChanged("Count");
  EXPECT_THAT(changed, ElementsAre("Flag", "Level", "Count"));
}

TEST_F(DebugConsoleTest, RefusedCallsChangeNothing) {
  EXPECT_THROW(console.Set("Level", 11), std::out_of_range);
  EXPECT_THROW(console.Set("Level", -1), std::out_of_range);
  EXPECT_THROW(console.Set("Level", true), std::invalid_argument);
  EXPECT_THROW(console.Set("Count", 3), std::invalid_argument);
  EXPECT_THROW(console.Set("Poke", true), std::invalid_argument);
  EXPECT_THROW(console.Set("Nothing", 1), std::invalid_argument);
  EXPECT_THROW(console.Get("Poke"), std::invalid_argument);
  EXPECT_THROW(console.Invoke("Flag"), std::invalid_argument);
  EXPECT_EQ(page_->level, 5);
  EXPECT_FALSE(page_->flag);
  EXPECT_TRUE(changed.empty());

  // A page with two options of one name is refused and the current one stays.
  EXPECT_THROW(console.Register(std::make_unique<Page>(), {DebugConsole::Action("A", "X", [] {}),
                                                           DebugConsole::Action("B", "X", [] {})}),
               std::invalid_argument);
  EXPECT_EQ(console.Current(), page_);
}

TEST_F(DebugConsoleTest, ASetterMayReplaceThePage) {
  console.Register(std::make_unique<Page>(),
                   {DebugConsole::Bool(
                       "A", "Swap", [] { return false; },
                       [this](bool) { console.Register(std::make_unique<Page>(), {}); })});
  console.Set("Swap", true);
  EXPECT_TRUE(console.Categories().empty());
  EXPECT_THAT(changed, ElementsAre("Swap"));
}

}  // namespace
}  // namespace Zuq::Engine
