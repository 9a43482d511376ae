// Stepping with wrap-around.

#include "menus/kit/stepping.h"

#include <gtest/gtest.h>

namespace Menus {
namespace {

TEST(Stepping, WrapsAtBothEndsSendsStrayIndexesToAnEndAndNeverStepsInNothing) {
  struct Case {
    int index, count, next, previous;
  };
  const Case cases[] = {
      {0, 10, 1, 9},    // the first entry
      {9, 10, 0, 8},    // the last entry
      {4, 10, 5, 3},    // the middle
      {0, 1, 0, 0},     // one entry: it stays
      {-1, 10, 0, 9},   // below the list
      {10, 10, 0, 9},   // just past it: next to the first, previous to the last
      {25, 10, 0, 9},   // far past it
      {3, 0, 3, 3},     // no entries: no step
      {-1, 0, -1, -1},  // no entries from a stray index either
      {2, -4, 2, 2},    // a negative count is no entries
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
    EXPECT_EQ(StepNext(c.index, c.count), c.next);
    EXPECT_EQ(StepPrevious(c.index, c.count), c.previous);
  }
  static_assert(StepNext(9, 10) == 0 && StepPrevious(0, 10) == 9);
}

}  // namespace
}  // namespace Menus
