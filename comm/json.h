#pragma once

// The framework's small JSON model: a tree of `JValue`s that prints itself as JSON text and can
// be searched by field name. Children are shared pointers, so a subtree may be shared; a
// `JField*` that `Find` answers points into its object and stays valid while that object's
// field list is not changed.
//
// Printing is locale-free. Field names are escaped like string values, and a double that is not
// finite (NaN, infinity) prints as null, so the text is always valid JSON.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "comm/option.h"

namespace Zuq::Comm {

class JValue;
class JField;
using JValuePtr = std::shared_ptr<JValue>;

class JValue {
 public:
  virtual ~JValue() = default;

  // Depth first: the first field named `name` here or below, else none.
  virtual Option<const JField*> Find(std::string_view name) const;
  // The first field named `name` of this object itself (not of nested ones), else none.
  virtual Option<const JField*> FindDirect(std::string_view name) const;

  std::string ToJsonString() const;
  // Appends the JSON text of this value; the plain `JValue` appends nothing.
  virtual void AppendJson(std::string& out) const;

  // This value as a T, or null when it is not one.
  template <class T>
  const T* As() const noexcept {
    return dynamic_cast<const T*>(this);
  }
};

// A name and its value; prints as "name":value.
class JField : public JValue {
 public:
  JField(std::string name, JValuePtr value) : name_(std::move(name)), value_(std::move(value)) {}

  const std::string& Name() const noexcept { return name_; }
  const JValuePtr& Value() const noexcept { return value_; }

  // This field when it has the name, else the search inside its value.
  Option<const JField*> Find(std::string_view name) const override;
  void AppendJson(std::string& out) const override;

 private:
  std::string name_;
  JValuePtr value_;
};

class JObject : public JValue {
 public:
  JObject() = default;
  explicit JObject(std::vector<JField> fields) : fields_(std::move(fields)) {}

  const std::vector<JField>& Fields() const noexcept { return fields_; }
  std::vector<JField>& Fields() noexcept { return fields_; }
  // Appends a field (a repeated name is kept; the searches find the first).
  JObject& Add(std::string name, JValuePtr value);

  Option<const JField*> Find(std::string_view name) const override;
  Option<const JField*> FindDirect(std::string_view name) const override;
  void AppendJson(std::string& out) const override;

 private:
  std::vector<JField> fields_;
};

class JArray : public JValue {
 public:
  JArray() = default;
  explicit JArray(std::vector<JValuePtr> values) : values_(std::move(values)) {}

  const std::vector<JValuePtr>& Values() const noexcept { return values_; }
  std::vector<JValuePtr>& Values() noexcept { return values_; }
  JArray& Add(JValuePtr value);

  Option<const JField*> Find(std::string_view name) const override;
  void AppendJson(std::string& out) const override;

 private:
  std::vector<JValuePtr> values_;
};

// A text, or null (printed as null without quotes).
class JString : public JValue {
 public:
  JString() = default;  // null
  explicit JString(std::string value) : value_(std::move(value)) {}
  explicit JString(const char* value)
      : value_(value ? Some(std::string(value)) : Option<std::string>()) {}

  const Option<std::string>& Value() const noexcept { return value_; }
  void AppendJson(std::string& out) const override;

  // `text` (UTF-8) escaped for a JSON string, without the quotes: \b \t \n \f \r \" \\, and as
  // \uXXXX (upper-case hex) every other character below U+0020, U+0080 to U+009F and U+2000 to
  // U+20FF; the rest as it is ("/" too). An invalid UTF-8 sequence is written as U+FFFD.
  static std::string Escape(std::string_view text);
  static void AppendEscaped(std::string& out, std::string_view text);

 private:
  Option<std::string> value_;
};

class JNumber : public JValue {
 public:
  virtual std::int64_t IntValue() const noexcept = 0;
  virtual double DoubleValue() const noexcept = 0;
};

class JInt : public JNumber {
 public:
  explicit JInt(std::int64_t value) : value_(value) {}
  std::int64_t IntValue() const noexcept override { return value_; }
  double DoubleValue() const noexcept override { return static_cast<double>(value_); }
  void AppendJson(std::string& out) const override;

 private:
  std::int64_t value_;
};

class JDouble : public JNumber {
 public:
  explicit JDouble(double value) : value_(value) {}
  // Truncated toward zero; NaN gives 0 and values beyond the 64-bit range the nearest limit.
  std::int64_t IntValue() const noexcept override;
  double DoubleValue() const noexcept override { return value_; }
  // The shortest text that reads back as the same double ("0.5", "1e+20"); null when the value
  // is not finite.
  void AppendJson(std::string& out) const override;

 private:
  double value_;
};

class JBool : public JValue {
 public:
  explicit JBool(bool value) : value_(value) {}
  bool Value() const noexcept { return value_; }
  void AppendJson(std::string& out) const override;

 private:
  bool value_;
};

class JNull : public JValue {
 public:
  void AppendJson(std::string& out) const override;
};

}  // namespace Zuq::Comm
