/*
 * Prints and searches the `JValue` tree. Printing passes a single output string down through
 * `AppendJson`, each container writing its punctuation and letting its children append themselves,
 * so no intermediate strings are built. Searching walks the same tree in document order and stops
 * at the first hit. Both recurse, so their stack use grows with the depth of the tree.
 */
#include "comm/json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "comm/text.h"

namespace Zuq::Comm {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendUnicodeEscape(std::string& out, char32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

bool EscapedAsUnicode(char32_t cp) {
  return cp < 0x20 || (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x2000 && cp <= 0x20FF);
}

// A null pointer prints like a `JNull`, so a field or array element without a value still leaves
// valid JSON.
void AppendValue(std::string& out, const JValuePtr& value) {
  if (value) {
    value->AppendJson(out);
  } else {
    out += "null";
  }
}

}  // namespace

Option<const JField*> JValue::Find(std::string_view) const {
  return None;
}
// Arrays and single fields keep this answer too; of the types here, `JObject` alone overrides it.
Option<const JField*> JValue::FindDirect(std::string_view) const {
  return None;
}
void JValue::AppendJson(std::string&) const {}

std::string JValue::ToJsonString() const {
  std::string out;
  AppendJson(out);
  return out;
}

Option<const JField*> JField::Find(std::string_view name) const {
  if (name_ == name) return Some(this);
  return value_ ? value_->Find(name) : None;
}

void JField::AppendJson(std::string& out) const {
  out += '"';
  JString::AppendEscaped(out, name_);
  out += "\":";
  AppendValue(out, value_);
}

JObject& JObject::Add(std::string name, JValuePtr value) {
  fields_.emplace_back(std::move(name), std::move(value));
  return *this;
}

// A nested field can win over a later one of this object: in {"a":{"b":1},"b":2} the search for
// "b" gives the 1, while `FindDirect` gives the 2.
Option<const JField*> JObject::Find(std::string_view name) const {
  for (const JField& field : fields_) {
    if (auto hit = field.Find(name); hit.NonEmpty()) return hit;
  }
  return None;
}

Option<const JField*> JObject::FindDirect(std::string_view name) const {
  for (const JField& field : fields_) {
    if (field.Name() == name) return Some(&field);
  }
  return None;
}

void JObject::AppendJson(std::string& out) const {
  out += '{';
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) out += ',';
    fields_[i].AppendJson(out);
  }
  out += '}';
}

JArray& JArray::Add(JValuePtr value) {
  values_.push_back(std::move(value));
  return *this;
}

Option<const JField*> JArray::Find(std::string_view name) const {
  for (const JValuePtr& value : values_) {
    if (!value) continue;
    if (auto hit = value->Find(name); hit.NonEmpty()) return hit;
  }
  return None;
}

void JArray::AppendJson(std::string& out) const {
  out += '[';
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (i > 0) out += ',';
    AppendValue(out, values_[i]);
  }
  out += ']';
}

void JString::AppendJson(std::string& out) const {
  if (value_.IsEmpty()) {
    out += "null";
    return;
  }
  out += '"';
  AppendEscaped(out, *value_);
  out += '"';
}

std::string JString::Escape(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

void JString::AppendEscaped(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Plain ASCII is copied without decoding; the rest goes through the code point path below.
    if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    // The loop has no increment of its own and relies on this call to move `i` past the sequence
    // it read.
    const char32_t cp = ExtensionMethods::NextCodePoint(text, i);
    switch (cp) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (EscapedAsUnicode(cp)) {
          AppendUnicodeEscape(out, cp);
        } else {
          ExtensionMethods::AppendUtf8(out, cp);
        }
    }
  }
}

void JInt::AppendJson(std::string& out) const {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value_);
  out.append(buffer, result.ptr);
}

std::int64_t JDouble::IntValue() const noexcept {
  using Limits = std::numeric_limits<std::int64_t>;
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value_)) return 0;
  // 2^63 is exact as a double; anything at or beyond it (or below -2^63) saturates.
  if (value_ >= 9223372036854775808.0) return Limits::max();
  // Strictly less, because -2^63 itself fits and converts exactly.
  if (value_ < -9223372036854775808.0) return Limits::min();
  return static_cast<std::int64_t>(value_);
}

void JDouble::AppendJson(std::string& out) const {
  if (!std::isfinite(value_)) {
    out += "null";
    return;
  }
  // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308. The
  // value 2.0 prints as "2", which `JsonParser` reads back as a `JInt`.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value_);
  out.append(buffer, result.ptr);
}

void JBool::AppendJson(std::string& out) const {
  out += value_ ? "true" : "false";
}

void JNull::AppendJson(std::string& out) const {
  out += "null";
}

}  // namespace Zuq::Comm
