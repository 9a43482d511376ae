/*
 * Holds a world's locales, selection and string tables, and sends resolved texts to the listeners
 * of localized strings. The constructor hooks Poll into the platform phase; Poll settles the
 * start-up locale first, then resolves each tracked string that is dirty and has listeners.
 * Changing the selection raises its own event at once but only marks strings dirty, so their texts
 * follow at a later poll. Strings are tracked through weak pointers and may go away at any time
 * between polls.
 */
#include "engine/localization/localization.h"

#include <stdexcept>

#include "engine/localization/localized_string.h"
#include "engine/world.h"

namespace Zuq::Engine {

// The order must match the enum: English is 10 and finds "en". The 43 codes fill 0 to 42, so any
// other value gives an empty code.
std::string_view LocaleCodeOf(SystemLanguage language) {
  // Indexed by the system language's value.
  static constexpr std::string_view kCodes[] = {
      "af", "ar", "eu", "be", "bg", "ca", "zh", "cs",      "da",      "nl", "en",
      "et", "fo", "fi", "fr", "de", "el", "he", "hu",      "is",      "id", "it",
      "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",      "ru",      "hr", "sk",
      "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-Hans", "zh-Hant", "hi"};
  auto index = static_cast<std::size_t>(language);
  return index < std::size(kCodes) ? kCodes[index] : std::string_view{};
}

Localization::Localization(World& world) : world_(world) {
  // The hook captures this object, so the destructor has to remove it.
  pollToken_ = world_.FrameHook(FramePhase::PlatformPoll).Add([this] { Poll(); });
}

Localization::~Localization() {
  world_.FrameHook(FramePhase::PlatformPoll).Remove(pollToken_);
}

Localization& Localization::Of(World& world) {
  if (auto* localization = world.FindService<Localization>()) return *localization;
  return world.SetService(std::make_unique<Localization>(world));
}

// Unique codes let FindLocale stop at the first match. Adding may move the list in memory, so
// Locale pointers taken earlier become invalid; the selection survives because it is kept as an
// index.
void Localization::AddLocale(Locale locale) {
  if (FindLocale(locale.code)) {
    throw std::invalid_argument("locale \"" + locale.code + "\" is listed already");
  }
  locales_.push_back(std::move(locale));
}

const Locale* Localization::FindLocale(std::string_view code) const {
  for (const Locale& locale : locales_) {
    if (locale.code == code) return &locale;
  }
  return nullptr;
}

const Locale* Localization::SelectedLocale() const {
  return selected_ ? &locales_[*selected_] : nullptr;
}

bool Localization::SelectLocale(std::string_view code) {
  const Locale* locale = FindLocale(code);
  if (!locale) {
    world_.Log().Warning("no locale \"" + std::string(code) + "\" to select");
    return false;
  }
  // An explicit choice before the first poll, even of the locale already selected, keeps the
  // start-up selectors from being asked.
  initialized_ = true;
  std::size_t index = static_cast<std::size_t>(locale - locales_.data());
  if (selected_ == index) return true;
  // The selection and the dirty marks are set before the event, so a listener already sees the new
  // locale.
  selected_ = index;
  for (auto& weak : tracked_) {
    if (auto state = weak.lock()) state->dirty = true;
  }
  selectedLocaleChanged_.Raise(locale);
  return true;
}

void Localization::ClearSelectedLocale() {
  if (!selected_) return;
  selected_.reset();
  for (auto& weak : tracked_) {
    if (auto state = weak.lock()) state->dirty = true;
  }
  selectedLocaleChanged_.Raise(nullptr);
}

void Localization::InitializeStartupLocale() {
  if (initialized_) return;
  // Set before the selectors are asked: they get one chance, even if none of them answers.
  initialized_ = true;
  if (selected_) return;
  for (ILocaleSelector* selector : selectors_) {
    if (const Locale* locale = selector->GetStartupLocale(locales_)) {
      // Only the code of the answer is used. If it is not listed, SelectLocale warns and the
      // remaining selectors are still not asked.
      SelectLocale(locale->code);
      return;
    }
  }
}

void Localization::AddTable(std::string_view localeCode, std::string_view table,
                            std::map<std::string, std::string, std::less<>> entries) {
  auto& target = tables_[std::string(localeCode)][std::string(table)];
  // A key already in the table takes the new text and other keys stay. No string is marked dirty,
  // so a text already sent changes only at its next resolution.
  for (auto& [key, text] : entries) target[key] = std::move(text);
}

// Looks in the selected locale alone, with no fallback to another. An entry whose text is empty
// counts as found.
std::optional<std::string> Localization::FindEntry(std::string_view table,
                                                   std::string_view entry) const {
  const Locale* locale = SelectedLocale();
  if (!locale) return std::nullopt;
  auto byLocale = tables_.find(locale->code);
  if (byLocale == tables_.end()) return std::nullopt;
  auto byTable = byLocale->second.find(table);
  if (byTable == byLocale->second.end()) return std::nullopt;
  auto found = byTable->second.find(entry);
  if (found == byTable->second.end()) return std::nullopt;
  return found->second;
}

std::string Localization::Resolve(std::string_view table, std::string_view entry,
                                  std::span<const FormatArgument> arguments) {
  std::optional<std::string> text = FindEntry(table, entry);
  if (!text) {
    const Locale* locale = SelectedLocale();
    world_.Log().Warning("no entry \"" + std::string(entry) + "\" in string table \"" +
                         std::string(table) + "\" for locale \"" +
                         (locale ? locale->code : std::string("(none)")) + "\"");
    return {};
  }
  return SmartFormat(*text, arguments);
}

void Localization::Track(const std::shared_ptr<detail::LocalizedStringState>& state) {
  if (state->tracked) return;
  state->tracked = true;
  tracked_.push_back(state);
}

void Localization::Poll() {
  InitializeStartupLocale();
  // A listener may subscribe further strings; they resolve from the next frame on.
  std::size_t count = tracked_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Access by index holds up when a listener makes the list grow, and the shared pointer keeps
    // the state alive while its listeners run.
    std::shared_ptr<detail::LocalizedStringState> state = tracked_[i].lock();
    if (!state || !state->dirty || state->changed.ListenerCount() == 0) continue;
    // A string without a full reference keeps its dirty mark and resolves once table and entry are
    // set.
    if (state->table.empty() || state->entry.empty()) continue;
    // Cleared before the listeners run, so a change they make to this string is kept for the next
    // poll.
    state->dirty = false;
    std::vector<FormatArgument> arguments = *state->arguments;  // a listener may change them
    std::string text = Resolve(state->table, state->entry, arguments);
    state->changed.Raise(text);
  }
  // Removal waits until the loop is done, which keeps its indices valid. Clearing the tracked flag
  // lets Track add the string again, then at the end of the order.
  std::erase_if(tracked_, [](const std::weak_ptr<detail::LocalizedStringState>& weak) {
    auto state = weak.lock();
    if (state && state->changed.ListenerCount() == 0) state->tracked = false;
    return !state || !state->tracked;
  });
}

}  // namespace Zuq::Engine
