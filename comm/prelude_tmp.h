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
enum class LogLevel { Debug, Info, Warning, Error };
struct LogEvent {
  LogLevel Level;
  std::string Message;
};
struct Logger {
  static std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> s;
    return s;
  }
  static std::function<bool(const LogEvent&)>& Hook() {
    static std::function<bool(const LogEvent&)> h;
    return h;
  }
  static void SetDispatchHook(std::function<bool(const LogEvent&)> h) {
    std::lock_guard l(M());
    Hook() = std::move(h);
  }
  static std::mutex& M() {
    static std::mutex m;
    return m;
  }
  static void DispatchToAppenders(const LogEvent& e) {
    std::lock_guard l(M());
    Write(e);
  }
  static void Write(const LogEvent& e) {
    static const char* names[] = {"Debug", "Info", "Warning", "Error"};
    std::string s = std::string("[") + names[int(e.Level)] + "] " + e.Message;
    if (Sink())
      Sink()(s);
    else
      std::cout << s << "\n";
  }
  static void Out(LogLevel lv, const std::string& s) {
    std::lock_guard l(M());
    LogEvent e{lv, s};
    if (Hook() && Hook()(e)) return;
    Write(e);
  }
  static void Info(const std::string& s) { Out(LogLevel::Info, s); }
  static void Warn(const std::string& s) { Out(LogLevel::Warning, s); }
  static void Error(const std::string& s) { Out(LogLevel::Error, s); }
};
}  // namespace Zuq::Comm
