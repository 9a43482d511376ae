#pragma once

// General helpers on single values and sequences.

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "comm/option.h"
#include "comm/to_text.h"

namespace Zuq::Comm::ExtensionMethods {

// Calls `action(value)` once, unless `value` is a null pointer.
template <class T, class F>
void ForEach(const T& value, F&& action) {
  if (!Detail::IsNull(value)) std::invoke(action, value);
}

// The text forms of `list`'s elements (see AppendText) in order, with `separater` between each
// two consecutive ones.
template <class Range>
std::string MkString(const Range& list, std::string_view separater) {
  std::string out;
  bool first = true;
  for (const auto& element : list) {
    if (!first) out += separater;
    first = false;
    AppendText(out, element);
  }
  return out;
}

// A copy of src[start] up to src[end - 1]; throws std::out_of_range unless
// 0 <= start <= end <= src.size().
template <class T>
std::vector<std::remove_const_t<T>> Slice(std::span<T> src, std::size_t start, std::size_t end) {
  if (start > end || end > src.size()) throw std::out_of_range("Slice bounds outside the source");
  return {src.begin() + static_cast<std::ptrdiff_t>(start),
          src.begin() + static_cast<std::ptrdiff_t>(end)};
}
template <class T>
std::vector<T> Slice(const std::vector<T>& src, std::size_t start, std::size_t end) {
  return Slice(std::span<const T>(src), start, end);
}

}  // namespace Zuq::Comm::ExtensionMethods
