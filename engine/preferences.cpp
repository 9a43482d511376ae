/*
 * Keeps all preferences in one JSON object in memory and passes them to and from a store as a
 * single text. The constructor reads and parses that text once; getters then look only at the
 * object, while setters and deletions change it and mark it dirty. Nothing reaches the store until
 * Save writes the whole object out.
 */
#include "engine/preferences.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/atomic_file.h"
#include "engine/log.h"

namespace Zuq::Engine {

// Defined here so that the header needs no JSON include.
struct Preferences::Values {
  nlohmann::json object = nlohmann::json::object();
};

bool MemoryPreferenceStore::Write(const std::string& document, std::string& error) {
  // A failed write leaves the earlier document and the write count as they were.
  if (failWrites_) {
    error = "writes are failing";
    return false;
  }
  document_ = document;
  ++writes_;
  return true;
}

std::optional<std::string> JsonFilePreferenceStore::Read() {
  std::ifstream in(path_, std::ios::binary);
  // A file that cannot be opened, for whatever reason, counts as nothing stored.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool JsonFilePreferenceStore::Write(const std::string& document, std::string& error) {
  return ReplaceFileAtomically(path_, document, 0600, error);
}

Preferences::Preferences(std::unique_ptr<IPreferenceStore> store, EngineLog& log)
    : store_(std::move(store)), log_(log), values_(std::make_unique<Values>()) {
  std::optional<std::string> document = store_->Read();
  if (!document) return;
  // The false turns parse exceptions off: malformed text gives a discarded value, which is not an
  // object and so takes the same warning branch as a valid array or number.
  nlohmann::json parsed = nlohmann::json::parse(*document, nullptr, false);
  if (parsed.is_object()) {
    values_->object = std::move(parsed);
  } else {
    log_.Warning("stored preferences are not a JSON object; starting from none");
  }
}

// Must stay in this file, where Values is complete; unique_ptr cannot delete an incomplete type.
Preferences::~Preferences() = default;

namespace {

// The pointer leads into the object itself and must not be kept across a change to it.
const nlohmann::json* Lookup(const nlohmann::json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

int Preferences::GetInt(std::string_view key, int fallback) const {
  const nlohmann::json* v = Lookup(values_->object, key);
  if (!v || !v->is_number_integer()) return fallback;
  // The parser stores non-negative integers as unsigned, so they need their own range check:
  // 3000000000 is above 2147483647 and gives the fallback instead of wrapping.
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u)
                                                                            : fallback;
  }
  auto i = v->get<std::int64_t>();
  bool fits = i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
  return fits ? static_cast<int>(i) : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  const nlohmann::json* v = Lookup(values_->object, key);
  if (!v || !v->is_number()) return fallback;
  return static_cast<float>(v->get<double>());
}

std::string Preferences::GetString(std::string_view key, std::string fallback) const {
  const nlohmann::json* v = Lookup(values_->object, key);
  if (!v || !v->is_string()) return fallback;
  return v->get<std::string>();
}

bool Preferences::HasKey(std::string_view key) const {
  return Lookup(values_->object, key) != nullptr;
}

void Preferences::SetInt(std::string_view key, int value) {
  values_->object[std::string(key)] = value;
  dirty_ = true;
}

void Preferences::SetFloat(std::string_view key, float value) {
  // Stored as the shortest decimal that reads back as the same float (0.8, not
  // 0.800000011920929), whatever the process locale.
  char text[32];
  // The float overload is what yields "0.8"; widening the value to double first would print all
  // the extra digits.
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double shortest = 0;
  std::from_chars(text, end, shortest);
  values_->object[std::string(key)] = shortest;
  dirty_ = true;
}

void Preferences::SetString(std::string_view key, std::string value) {
  values_->object[std::string(key)] = std::move(value);
  dirty_ = true;
}

void Preferences::DeleteKey(std::string_view key) {
  auto it = values_->object.find(key);
  // Deleting a missing key changes nothing, so it does not mark the preferences dirty.
  if (it == values_->object.end()) return;
  values_->object.erase(it);
  dirty_ = true;
}

void Preferences::DeleteAll() {
  values_->object = nlohmann::json::object();
  dirty_ = true;
}

bool Preferences::Save() {
  std::string error;
  // Invalid UTF-8 in a string value is replaced rather than failing the whole save.
  std::string document =
      values_->object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  // On failure dirty_ stays as it was and the values remain in memory, so Save can be called
  // again.
  if (!store_->Write(document, error)) {
    log_.Error("preferences not saved: " + error);
    return false;
  }
  dirty_ = false;
  ++saves_;
  return true;
}

}  // namespace Zuq::Engine
