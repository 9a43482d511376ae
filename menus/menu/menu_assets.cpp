/*
 * Holds the lookups behind the menus' picture, text and pose sets, and a few small widgets. The
 * sets share one bounds-checked access, so an index outside a list gives an empty result instead
 * of an error, and applying it to an image hides the image. Poses are found in two steps, from
 * race to list and from list to entry. The widgets turn font changes, photo mode and a held button
 * into events or repeated presses.
 */
#include "menus/menu/menu_assets.h"

#include "engine/world.h"
#include "foundation/screen/screen_manager.h"
#include "foundation/settings/language_specific.h"
#include "startup/auth/race.h"

namespace Menus {

namespace {

// The pointer leads into the vector, so it holds only while the vector is unchanged; the callers
// here copy from it at once.
template <class T>
const T* At(const std::vector<T>& items, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return nullptr;
  return &items[static_cast<std::size_t>(index)];
}

// Without a picture the image is only disabled and keeps its old picture; with one it is enabled
// again, so an image can be reused for any index.
void Show(Zuq::Engine::Image& image, const Picture& picture) {
  image.SetEnabled(picture != nullptr);
  if (!picture) return;
  image.picture = picture;
  image.MarkForRedraw();
}

}  // namespace

std::optional<Zuq::Engine::LocalizedString> LocalizedStringSet::GetItem(std::int32_t index) const {
  const auto* item = At(items, index);
  return item ? std::optional(*item) : std::nullopt;
}

Picture TextureSet::GetItem(std::int32_t index) const {
  const Picture* item = At(items, index);
  return item ? *item : nullptr;
}

void TextureSet::Apply(Zuq::Engine::Image& image, std::int32_t index) const {
  Show(image, GetItem(index));
}

Picture TextureAndDescriptionSet::GetSprite(std::int32_t index) const {
  const TextureAndDescription* item = At(items, index);
  return item ? item->sprite : nullptr;
}

std::optional<Zuq::Engine::LocalizedString> TextureAndDescriptionSet::GetDescription(
    std::int32_t index) const {
  const TextureAndDescription* item = At(items, index);
  return item ? item->description : std::nullopt;
}

// Unlike TextureSet::Apply, this hides the image only when the index is outside the list: an entry
// without a sprite leaves the image enabled with no picture.
void TextureAndDescriptionSet::Apply(Zuq::Engine::Image& image, std::int32_t index) const {
  const TextureAndDescription* item = At(items, index);
  if (!item) {
    image.SetEnabled(false);
    return;
  }
  image.SetEnabled(true);
  image.picture = item->sprite;
  image.MarkForRedraw();
}

// ---------------------------------------------------------------- poses

ProfileCardPoseSettings::PoseList ProfileCardPoseSettings::ListOf(std::uint8_t race) {
  struct Entry {
    Race race;
    PoseList list;
  };
  // Several races share a list. Only races that don't use the RXM list need a row.
  static constexpr Entry kLists[] = {
      {Race::RXF, PoseList::RXF},   {Race::SET13, PoseList::RXF}, {Race::SET10, PoseList::RXF},
      {Race::SET09, PoseList::RXF}, {Race::SET02, PoseList::RXF}, {Race::SET01, PoseList::RXF},
      {Race::PWV, PoseList::PWV},   {Race::SET15, PoseList::PWV}, {Race::SET08, PoseList::PWV},
      {Race::SET05, PoseList::PWV}, {Race::YIP, PoseList::PWV},   {Race::QJ3, PoseList::PWV},
      {Race::KOY, PoseList::KOY},   {Race::SET12, PoseList::KOY}, {Race::SET06, PoseList::KOY},
      {Race::SET03, PoseList::KOY}, {Race::IKS, PoseList::KOY},   {Race::WUD, PoseList::KOY},
      {Race::VQ4, PoseList::KOY},   {Race::LZM, PoseList::LZM},   {Race::SET04, PoseList::LZM},
      {Race::OWD, PoseList::LZM},   {Race::LZF, PoseList::LZF},   {Race::SET16, PoseList::LZF},
      {Race::TQM, PoseList::TQM},   {Race::TQF, PoseList::TQF},
  };
  for (const Entry& entry : kLists) {
    if (static_cast<std::uint8_t>(entry.race) == race) return entry.list;
  }
  // Covers any race value not in the table, unknown ones included, so the result always names a
  // list.
  return PoseList::RXM;
}

std::optional<ProfileCardPoseSetting> ProfileCardPoseSettings::GetItem(std::uint8_t race,
                                                                       std::int32_t pose) const {
  // The PoseList value is the position in `lists`, so the enum's order and the array's must agree.
  const auto& list = lists[static_cast<std::size_t>(ListOf(race))];
  const ProfileCardPoseSetting* setting = At(list, pose);
  return setting ? std::optional(*setting) : std::nullopt;
}

// ---------------------------------------------------------------- widgets

void LocalizeStringEventWithFontSettings::UpdateString(const std::string& text) {
  const LocaleFont* entry = Util::LanguageSpecificExtension::OfCurrentLanguage(fonts, true);
  std::shared_ptr<const Zuq::Engine::Font> font = entry ? entry->font : nullptr;
  // Listeners hear of a font only when it differs from the last one, and before the text is
  // updated, so the new text arrives with its font already announced.
  if (font != currentFont_) {
    currentFont_ = font;
    onUpdateFont.Raise(currentFont_);
  }
  LocalizeStringEvent::UpdateString(text);
}

void PhotoModeApplier::OnEnabled() {
  auto* screen = Util::ScreenManager::Singleton();
  if (!screen) return;
  // The token is kept for OnDisabled, which needs it to remove the listener. With `invert` set,
  // photo mode on is reported as false and off as true.
  token_ = screen->AddOnPhotoModeChanged(
      Zuq::Engine::Ref<Zuq::Engine::Object>(this),
      [this](bool photoMode) { onPhotoModeChanged.Raise(photoMode != invert); });
  subscribed_ = true;
}

void PhotoModeApplier::OnDisabled() {
  // Clears the flag as it reads it, so disabling without a subscription, or twice, does nothing.
  if (!std::exchange(subscribed_, false)) return;
  if (auto* screen = Util::ScreenManager::Current()) screen->RemoveOnPhotoModeChanged(token_);
}

// Presses at once on touch; the held time restarts so that the first repeat comes a full interval
// later.
void SensitiveButton::OnPointerDown() {
  Button::OnPointerDown();
  heldTime_ = 0;
  Press();
}

void SensitiveButton::OnFrame() {
  // An interval of 0 must not reach the loop below, which would never end.
  if (!IsPressed() || interval <= 0) return;
  heldTime_ += world().Time().DeltaSeconds();
  // A long frame makes up for its missed presses. With an interval of 0.1 and a frame of 0.25
  // seconds it presses twice and carries 0.05 over to the next frame.
  while (heldTime_ > interval) {
    heldTime_ -= interval;
    Press();
  }
}

}  // namespace Menus
