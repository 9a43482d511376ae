#pragma once

// The engine's localization: an ordered list of locales, the selected one and its change event,
// start-up selectors that choose the first locale, string tables per locale, and the resolution
// of localized strings (localized_string.h). A subscribed string resolves in the platform phase
// of the frame after its subscription, a change of its reference or arguments, or a change of
// the selected locale; strings resolve in the order they were first subscribed. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/localization/smart_format.h"
#include "engine/localization/system_language.h"

namespace Zuq::Engine {

class World;

struct Locale {
  std::string code;  // "en", "ja"
  std::string name;  // "English"
};

// Chooses the locale selected at start-up; none lets the next selector choose.
class ILocaleSelector {
 public:
  virtual ~ILocaleSelector() = default;
  virtual const Locale* GetStartupLocale(std::span<const Locale> availableLocales) = 0;
};

namespace detail {
struct LocalizedStringState;
}

class Localization {
 public:
  explicit Localization(World& world);
  ~Localization();
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  // The world's localization, made on first use.
  static Localization& Of(World& world);

  // ---- locales
  // Adds a locale at the end of the list (a code already listed is refused with
  // std::invalid_argument).
  void AddLocale(Locale locale);
  std::span<const Locale> Locales() const { return locales_; }
  const Locale* FindLocale(std::string_view code) const;
  const Locale* SelectedLocale() const;
  // Selects the locale of that code; false (and a warning) when none has it.
  bool SelectLocale(std::string_view code);
  // Selects no locale.
  void ClearSelectedLocale();
  // Raised with the new selection (none when cleared).
  Event<const Locale*>& SelectedLocaleChanged() { return selectedLocaleChanged_; }

  // Selectors asked in order, once, at the first platform phase (or InitializeStartupLocale),
  // when no locale has been selected by then. Not owned.
  void AddStartupSelector(ILocaleSelector& selector) { selectors_.push_back(&selector); }
  void InitializeStartupLocale();

  // ---- string tables
  // Adds (or extends) the table of a locale with entries.
  void AddTable(std::string_view localeCode, std::string_view table,
                std::map<std::string, std::string, std::less<>> entries);
  // The raw text of an entry in the selected locale; none when missing.
  std::optional<std::string> FindEntry(std::string_view table, std::string_view entry) const;
  // The entry's text in the selected locale formatted with the arguments; a missing entry is
  // the empty text and a warning naming the table and the entry.
  std::string Resolve(std::string_view table, std::string_view entry,
                      std::span<const FormatArgument> arguments);

 private:
  friend class LocalizedString;
  void Track(const std::shared_ptr<detail::LocalizedStringState>& state);
  void Poll();

  World& world_;
  std::vector<Locale> locales_;
  std::optional<std::size_t> selected_;
  std::vector<ILocaleSelector*> selectors_;
  bool initialized_ = false;
  Event<const Locale*> selectedLocaleChanged_;
  // locale code -> table -> entry -> text
  std::map<std::string,
           std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>,
           std::less<>>
      tables_;
  std::vector<std::weak_ptr<detail::LocalizedStringState>> tracked_;  // in subscription order
  std::uint64_t pollToken_ = 0;
};

}  // namespace Zuq::Engine
