#pragma once

// Stepping through n entries with wrap-around, as the option selector and the pagers do: one
// step from the last entry goes to the first and back. An index outside 0..n-1 (a list that
// shrank, a value from elsewhere) steps to the first entry going forward and to the last going
// back. With no entries (n <= 0) there is nowhere to go: the index is returned as it was.

namespace Menus {

constexpr int StepNext(int index, int count) {
  if (count <= 0) return index;
  if (index < 0 || index >= count - 1) return 0;
  return index + 1;
}

constexpr int StepPrevious(int index, int count) {
  if (count <= 0) return index;
  if (index <= 0 || index > count) return count - 1;
  return index - 1;
}

}  // namespace Menus
