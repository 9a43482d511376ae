#pragma once

// Area settings records read from downloaded JSON texts. A record is a plain struct whose fields
// are read by their exact key names (`SettingsJson::Read` in the record's `from_json`); keys the
// record does not have are ignored, absent or null keys keep the field's default, and a value of
// the wrong JSON type, or an integer field's number beyond its type or with a fraction, fails the
// read. A record may have an initialize step, `Initialize()`, run
// right after reading (derived values, schedule times).
//
// A parse failure is any text that cannot become a valid record: malformed JSON (a UTF-8 byte
// order mark before it is skipped), a value of the wrong type, or an initialize step that
// refuses a value (a malformed date or time span, a number out of range).

#include <concepts>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "world/characters/json_field.h"

namespace Scenes::Field {

namespace SettingsJson {

// Throws std::invalid_argument unless `json` is an object (a record is always one).
void RequireObject(const nlohmann::json& json);

// The value of `key`, or null when the key is absent.
const nlohmann::json* Find(const nlohmann::json& json, std::string_view key);

// Integer fields go through the records' one reader of whole-number fields: an integer within
// the field's range, or a whole number written with a fraction part (3.0); anything else is
// refused, since converting a number beyond the type would be undefined and a fraction would be
// dropped without a word.
template <class T>
constexpr bool kIsIntegerField = std::integral<T> && !std::same_as<T, bool>;

template <class T>
void Read(const nlohmann::json& json, std::string_view key, T& field) {
  const nlohmann::json* value = Find(json, key);
  if (!value || value->is_null()) return;
  if constexpr (kIsIntegerField<T>) {
    Character::Common::detail::ReadField(json, "settings value", std::string(key).c_str(), field);
  } else {
    value->get_to(field);
  }
}

template <class T>
void Read(const nlohmann::json& json, std::string_view key, std::optional<T>& field) {
  const nlohmann::json* value = Find(json, key);
  if (!value || value->is_null()) return;
  T read{};
  if constexpr (kIsIntegerField<T>) {
    Character::Common::detail::ReadField(json, "settings value", std::string(key).c_str(), read);
  } else {
    value->get_to(read);
  }
  field = std::move(read);
}

// The document of a settings text, a UTF-8 byte order mark skipped; throws
// nlohmann::json::parse_error for malformed JSON.
nlohmann::json ParseDocument(std::string_view text);

// Whether an exception thrown while reading a record makes the text a parse failure (the JSON
// reader's errors and the refusals of initialize steps); others are faults of the program.
bool IsParseFailure(const std::exception& error);

}  // namespace SettingsJson

template <class Record>
concept HasInitializeStep = requires(Record& record) {
  record.Initialize();
};

// Reads `text` into a record and runs its initialize step; throws what the reader or the step
// throws.
template <class Record>
std::shared_ptr<const Record> ParseSettings(std::string_view text) {
  nlohmann::json document = SettingsJson::ParseDocument(text);
  SettingsJson::RequireObject(document);
  auto record = std::make_shared<Record>();
  from_json(document, *record);
  if constexpr (HasInitializeStep<Record>) record->Initialize();
  return record;
}

// ParseSettings; false, with `record` reset, when the text is a parse failure.
template <class Record>
bool TryParseSettings(std::string_view text, std::shared_ptr<const Record>& record) {
  record.reset();
  try {
    record = ParseSettings<Record>(text);
    return true;
  } catch (const std::exception& error) {
    if (!SettingsJson::IsParseFailure(error)) throw;
  }
  return false;
}

}  // namespace Scenes::Field
