#pragma once

// The root of every message that actors exchange and receive functions match on. A message is
// shared and immutable once told (`Msg`); a value that is not an `Object` (an enumeration, a
// byte string, an option) travels inside a `Boxed` and is matched by its exact type.

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Zuq::Comm {

// The readable name of a type ("Zuq::Comm::IO::ByteString"), for log lines.
std::string TypeName(const std::type_info& type);

class Response;

class Object {
 public:
  virtual ~Object() = default;
  // The text form used in log lines; by default the message's type name.
  virtual std::string ToString() const { return TypeName(typeid(*this)); }
  // The message as a server answer, when it is one: a receiver takes decoded messages apart
  // without searching the class tree.
  virtual const Response* AsResponse() const noexcept { return nullptr; }

 protected:
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
};

using Msg = std::shared_ptr<const Object>;

// A value of a type that does not derive from `Object`, carried as a message.
template <class T>
class Boxed final : public Object {
 public:
  explicit Boxed(T value) : value_(std::move(value)) {}
  const T& Value() const noexcept { return value_; }
  std::string ToString() const override {
    if constexpr (requires(const T& v) {
                    { v.ToString() } -> std::convertible_to<std::string>;
                  }) {
      return value_.ToString();
    } else {
      return TypeName(typeid(T));
    }
  }

 private:
  T value_;
};

// A message made from `args`: a `T` when T is an `Object`, else a `Boxed<T>`.
template <class T, class... Args>
Msg MakeMsg(Args&&... args) {
  if constexpr (std::is_base_of_v<Object, T>) {
    return std::make_shared<const T>(std::forward<Args>(args)...);
  } else {
    return std::make_shared<const Boxed<T>>(T(std::forward<Args>(args)...));
  }
}

// A message holding `value` (boxed unless it is an `Object`).
template <class T>
Msg ToMsg(T&& value) {
  return MakeMsg<std::remove_cvref_t<T>>(std::forward<T>(value));
}

}  // namespace Zuq::Comm
