/*
 * Drives a console through a page of four options, one of each kind, whose functions read and
 * write the page's plain fields. The tests compare those fields and the list of reported names, so
 * they see both what a call did and whether the view was told.
 */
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

// `invoked` is raised by the Poke action and read back through the read-only Count option.
struct Page : DebugOptionsObject {
  bool flag = false;
  int level = 5;
  int invoked = 0;
};

class DebugConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto page = std::make_unique<Page>();
    // Taken before the page is moved into the console. The lambdas can keep using it for as long
    // as the console owns that page.
    Page* p = page.get();
    console_.Register(
        std::move(page),
        {DebugConsole::Bool(
             "A", "Flag", [p] { return p->flag; }, [p](bool v) { p->flag = v; }),
         DebugConsole::Int(
             "B", "Level", IntRange{0, 10}, [p] { return p->level; }, [p](int v) { p->level = v; }),
         DebugConsole::ReadOnlyInt("A", "Count", [p] { return p->invoked; }),
         DebugConsole::Action("B", "Poke", [p] { ++p->invoked; })});
    page_ = p;
    console_.PropertyChanged().Add([this](const std::string& name) { changed_.push_back(name); });
  }

  // `world_` must come before `console_`, whose initializer uses it.
  World world_;
  DebugConsole& console_ = DebugConsole::Of(world_);
  Page* page_ = nullptr;
  std::vector<std::string> changed_;
};

// Flag and Count share category A although Level is declared between them, so grouping must keep
// the declaration order within a category.
TEST_F(DebugConsoleTest, OptionsAreGroupedByCategoryInDeclarationOrder) {
  EXPECT_EQ(console_.Current(), page_);
  EXPECT_THAT(console_.Categories(), ElementsAre("A", "B"));
  std::vector<std::string> names;
  for (const DebugOption* o : console_.OptionsIn("A")) names.push_back(o->name);
  EXPECT_THAT(names, ElementsAre("Flag", "Count"));
  EXPECT_EQ(console_.Find("Level")->range->max, 10);
  EXPECT_EQ(console_.Find("Nothing"), nullptr);
}

// Level is set to 10, the top of its range, to show that the bound is included. Poke changes what
// Count reads but reports nothing, so Count appears in the list only after the explicit report.
TEST_F(DebugConsoleTest, SetRunsTheSetterThenReportsTheChange) {
  console_.Set("Flag", true);
  console_.Set("Level", 10);
  console_.Invoke("Poke");
  EXPECT_TRUE(std::get<bool>(console_.Get("Flag")));
  EXPECT_EQ(std::get<int>(console_.Get("Level")), 10);
  EXPECT_EQ(std::get<int>(console_.Get("Count")), 1);
  console_.ReportPropertyChanged("Count");
  EXPECT_THAT(changed_, ElementsAre("Flag", "Level", "Count"));
}

// Covers each ground for refusal: out of range on either side, wrong value type, a kind that
// cannot be set, read or invoked that way, and an unknown name.
TEST_F(DebugConsoleTest, RefusedCallsChangeNothing) {
  EXPECT_THROW(console_.Set("Level", 11), std::out_of_range);
  EXPECT_THROW(console_.Set("Level", -1), std::out_of_range);
  EXPECT_THROW(console_.Set("Level", true), std::invalid_argument);
  EXPECT_THROW(console_.Set("Count", 3), std::invalid_argument);
  EXPECT_THROW(console_.Set("Poke", true), std::invalid_argument);
  EXPECT_THROW(console_.Set("Nothing", 1), std::invalid_argument);
  EXPECT_THROW(console_.Get("Poke"), std::invalid_argument);
  EXPECT_THROW(console_.Invoke("Flag"), std::invalid_argument);
  EXPECT_EQ(page_->level, 5);
  EXPECT_FALSE(page_->flag);
  EXPECT_TRUE(changed_.empty());

  // A page with two options of one name is refused and the current one stays.
  EXPECT_THROW(console_.Register(std::make_unique<Page>(), {DebugConsole::Action("A", "X", [] {}),
                                                            DebugConsole::Action("B", "X", [] {})}),
               std::invalid_argument);
  EXPECT_EQ(console_.Current(), page_);
}

// The setter registers an empty page while it is running, which destroys the option being set. Set
// must still finish and report "Swap", which works because it runs copies of the setter and the
// name.
TEST_F(DebugConsoleTest, ASetterMayReplaceThePage) {
  console_.Register(std::make_unique<Page>(),
                    {DebugConsole::Bool(
                        "A", "Swap", [] { return false; },
                        [this](bool) { console_.Register(std::make_unique<Page>(), {}); })});
  console_.Set("Swap", true);
  EXPECT_TRUE(console_.Categories().empty());
  EXPECT_THAT(changed_, ElementsAre("Swap"));
}

}  // namespace
}  // namespace Zuq::Engine
