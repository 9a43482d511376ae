#pragma once

// Safe indexed access to lists and arrays (std::vector, std::array, std::span, built-in arrays):
// an index out of range, or a missing list (a null pointer), gives the default instead of a
// failure. And resizing a vector to a count, with its capacity.

#include <cstddef>
#include <iterator>
#include <ranges>
#include <type_traits>
#include <vector>

namespace Util::ListExtensions {

template <class L>
concept IndexedList =
    std::ranges::random_access_range<const L> && std::ranges::sized_range<const L>;

template <IndexedList L>
bool IsIndexOutOfRange(const L& list, std::ptrdiff_t index) {
  return index < 0 || index >= std::ranges::ssize(list);
}

// When the list exists and the index is in range: value = the element, true; otherwise value =
// defaultValue, false.
template <IndexedList L, class T>
bool TryGetValue(const L* list, T& value, std::ptrdiff_t index,
                 std::type_identity_t<T> defaultValue) {
  if (!list || IsIndexOutOfRange(*list, index)) {
    value = std::move(defaultValue);
    return false;
  }
  value = std::ranges::begin(*list)[index];
  return true;
}
template <IndexedList L, class T>
bool TryGetValue(const L& list, T& value, std::ptrdiff_t index,
                 std::type_identity_t<T> defaultValue) {
  return TryGetValue(&list, value, index, std::move(defaultValue));
}

template <IndexedList L>
std::ranges::range_value_t<L> Get(const L* list, std::ptrdiff_t index,
                                  std::ranges::range_value_t<L> defaultValue) {
  if (!list || IsIndexOutOfRange(*list, index)) return defaultValue;
  return std::ranges::begin(*list)[index];
}
template <IndexedList L>
std::ranges::range_value_t<L> Get(const L& list, std::ptrdiff_t index,
                                  std::ranges::range_value_t<L> defaultValue) {
  return Get(&list, index, std::move(defaultValue));
}

// Fewer elements: the tail goes, and with `shrinkCapacity` the capacity drops to `newCount`.
// More: the capacity becomes `newCount` and default elements are appended.
template <class T, class A>
void Resize(std::vector<T, A>& list, std::size_t newCount, bool shrinkCapacity) {
  if (newCount < list.size()) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(newCount), list.end());
    if (shrinkCapacity) list.shrink_to_fit();
    return;
  }
  list.reserve(newCount);
  list.resize(newCount);
}

}  // namespace Util::ListExtensions
