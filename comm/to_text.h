#pragma once

// The text form of a value, as log lines and joined lists show it: text as it is, numbers in
// locale-free decimal, `Object`s and other types with a ToString() through it, options as
// Some(v) / None, null pointers as "null".

#include <charconv>
#include <concepts>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "comm/option.h"

namespace Zuq::Comm {

template <class T>
void AppendText(std::string& out, const T& value);

namespace Detail {

template <class T>
concept HasToString = requires(const T& v) {
  { v.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
concept Streamable = requires(std::ostream& o, const T& v) {
  o << v;
};

template <class T>
struct IsSmartPointer : std::false_type {};
template <class T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};

template <class T>
void AppendNumber(std::string& out, T value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace Detail

template <class T>
void AppendText(std::string& out, const T& value) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_convertible_v<const D&, std::string_view>) {
    if constexpr (std::is_pointer_v<D>) {
      if (value == nullptr) {
        out += "null";
        return;
      }
    }
    out += std::string_view(value);
  } else if constexpr (std::is_same_v<D, char>) {
    out += value;
  } else if constexpr (std::is_same_v<D, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_arithmetic_v<D>) {
    Detail::AppendNumber(out, value);
  } else if constexpr (std::is_enum_v<D>) {
    Detail::AppendNumber(out, static_cast<std::underlying_type_t<D>>(value));
  } else if constexpr (Detail::HasToString<D>) {
    out += value.ToString();
  } else if constexpr (Detail::IsOption<D>::value) {
    if (value.IsEmpty()) {
      out += "None";
    } else {
      out += "Some(";
      AppendText(out, *value);
      out += ')';
    }
  } else if constexpr ((std::is_pointer_v<D> && !std::is_void_v<std::remove_pointer_t<D>>) ||
                       Detail::IsSmartPointer<D>::value) {
    if (value == nullptr) {
      out += "null";
    } else {
      AppendText(out, *value);
    }
  } else {
    static_assert(Detail::Streamable<D>, "no text form for this type");
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    out += stream.str();
  }
}

template <class T>
std::string ToText(const T& value) {
  std::string out;
  AppendText(out, value);
  return out;
}

}  // namespace Zuq::Comm
