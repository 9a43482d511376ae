#pragma once

// Values chosen by the display language: lists of entries that each name their locale code, and
// the code of the locale selected now.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Util {

// An entry of a per-language list.
class ILanguageSpecificValue {
 public:
  virtual ~ILanguageSpecificValue() = default;
  // The locale code of the entry ("ja", "en").
  virtual std::string_view Language() const = 0;
};

class LanguageSpecific {
 public:
  LanguageSpecific() = delete;
  // The code of the locale selected in the current world's localization; none when none is.
  static std::optional<std::string> Language();
};

template <class T>
concept LanguageEntry = requires(const T& t) {
  { t.Language() } -> std::convertible_to<std::string_view>;
};

class LanguageSpecificExtension {
 public:
  LanguageSpecificExtension() = delete;

  // The first entry whose language equals `language` exactly (case-sensitive); else entry 0
  // when `fallback`; none for a missing or empty list.
  template <LanguageEntry T>
  static const T* OfLanguage(const std::vector<T>* values, std::optional<std::string_view> language,
                             bool fallback) {
    if (!values || values->empty()) return nullptr;
    if (language) {
      for (const T& value : *values) {
        if (std::string_view(value.Language()) == *language) return &value;
      }
    }
    return fallback ? &values->front() : nullptr;
  }
  template <LanguageEntry T>
  static const T* OfLanguage(const std::vector<T>& values, std::optional<std::string_view> language,
                             bool fallback) {
    return OfLanguage(&values, language, fallback);
  }

  template <LanguageEntry T>
  static const T* OfCurrentLanguage(const std::vector<T>* values, bool fallback) {
    std::optional<std::string> language = LanguageSpecific::Language();
    return OfLanguage(values, language ? std::optional<std::string_view>(*language) : std::nullopt,
                      fallback);
  }
  template <LanguageEntry T>
  static const T* OfCurrentLanguage(const std::vector<T>& values, bool fallback) {
    return OfCurrentLanguage(&values, fallback);
  }
};

}  // namespace Util
