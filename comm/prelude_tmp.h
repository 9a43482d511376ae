#pragma once
// TEMPORARY stand-ins until the framework's own types land on main.
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
namespace Zuq::Comm {
struct Object {
  virtual ~Object() = default;
  virtual std::string ToString() const { return "Object"; }
};
using Msg = std::shared_ptr<const Object>;
template <class T>
using Option = std::optional<T>;
class Matcher {
 public:
  explicit Matcher(bool m = false) : _m(m) {}
  bool IsMatched() const { return _m; }

 private:
  bool _m;
};
struct Logger {
  static std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> s;
    return s;
  }
  static void Out(const std::string& s) {
    static std::mutex m;
    std::lock_guard l(m);
    if (Sink())
      Sink()(s);
    else
      std::cout << s << "\n";
  }
  static void Info(const std::string& s) { Out("[Info] " + s); }
  static void Warn(const std::string& s) { Out("[Warning] " + s); }
  static void Error(const std::string& s) { Out("[Error] " + s); }
};
}  // namespace Zuq::Comm
