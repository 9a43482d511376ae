#pragma once

// Small pieces of the profile-card windows: picture and text tables indexed by number, the
// portrait camera's poses per avatar race, a localized text that also switches its font by
// language, a switch that follows the photo mode, and a button that clicks at the press and
// repeats while held. Every read by index answers none outside its table: the indexes come
// from cards, which other players' data fills. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/localization/localize_string_event.h"
#include "engine/localization/localized_string.h"
#include "engine/render/texture.h"
#include "engine/settings_asset.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace Menus {

class LocalizedStringSet : public Zuq::Engine::SettingsAsset {
 public:
  std::vector<Zuq::Engine::LocalizedString> items;

  std::int32_t CountOfAllItems() const { return static_cast<std::int32_t>(items.size()); }
  // None outside the table.
  std::optional<Zuq::Engine::LocalizedString> GetItem(std::int32_t index) const;
};

using Picture = std::shared_ptr<const Zuq::Engine::Texture>;

class TextureSet : public Zuq::Engine::SettingsAsset {
 public:
  // A slot may be empty.
  std::vector<Picture> items;

  std::int32_t CountOfAllItems() const { return static_cast<std::int32_t>(items.size()); }
  // None outside the table or for an empty slot.
  Picture GetItem(std::int32_t index) const;
  // Within the table and with a picture: the image is enabled, shows that picture in place of
  // its own and is marked for redraw; otherwise it is disabled.
  void Apply(Zuq::Engine::Image& image, std::int32_t index) const;
};

struct TextureAndDescription {
  Picture sprite;
  std::optional<Zuq::Engine::LocalizedString> description;
};

class TextureAndDescriptionSet : public Zuq::Engine::SettingsAsset {
 public:
  std::vector<TextureAndDescription> items;

  std::int32_t CountOfAllItems() const { return static_cast<std::int32_t>(items.size()); }
  // None outside the table.
  Picture GetSprite(std::int32_t index) const;
  std::optional<Zuq::Engine::LocalizedString> GetDescription(std::int32_t index) const;
  // Within the table: the image is enabled, shows the entry's picture (none when the entry has
  // none) and is marked for redraw; otherwise it is disabled.
  void Apply(Zuq::Engine::Image& image, std::int32_t index) const;
};

// The portrait camera of a profile card: its distance, its two rotation angles and its field of
// view.
struct ProfileCardPoseSetting {
  float positionZ = 0;
  float rotateX = 0;
  float rotateY = 0;
  float fov = 0;
};

class ProfileCardPoseSettings : public Zuq::Engine::SettingsAsset {
 public:
  // One list per customizable race, indexed by pose.
  enum class PoseList : std::uint8_t { RXM, RXF, TQM, TQF, KOY, LZM, LZF, PWV };
  static constexpr std::size_t kPoseListCount = 8;

  std::array<std::vector<ProfileCardPoseSetting>, kPoseListCount> lists;

  // The list of a race byte: a customizable race its own, a ready-built one the list of the race
  // it was built on, any other race RXM's.
  static PoseList ListOf(std::uint8_t race);
  // None for a pose outside its list.
  std::optional<ProfileCardPoseSetting> GetItem(std::uint8_t race, std::int32_t pose) const;
};

// A localized text binding that also picks a font by the selected language: the entry of the
// current language, else the first; none without entries. A change of font is raised before
// the text.
class LocalizeStringEventWithFontSettings : public Zuq::Engine::LocalizeStringEvent {
 public:
  struct LocaleFont {
    std::string language;
    std::shared_ptr<const Zuq::Engine::Font> font;
    std::string_view Language() const { return language; }
  };

  std::vector<LocaleFont> fonts;
  Zuq::Engine::Event<const std::shared_ptr<const Zuq::Engine::Font>&> onUpdateFont;

  const std::shared_ptr<const Zuq::Engine::Font>& CurrentFont() const { return currentFont_; }

 protected:
  void UpdateString(const std::string& text) override;

 private:
  std::shared_ptr<const Zuq::Engine::Font> currentFont_;
};

// While enabled, follows the screen manager's photo mode (told the current state at once) and
// raises (photo mode XOR invert): by default true while photo mode is off.
class PhotoModeApplier : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Event<bool> onPhotoModeChanged;
  bool invert = true;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  bool subscribed_ = false;
  std::uint64_t token_ = 0;
};

// A button that clicks when pressed (not again at the release) and, while it stays pressed and
// `interval` is above 0, once more each time the time held since the last click exceeds it.
class SensitiveButton : public Zuq::Engine::Button {
 public:
  float interval = 0.25f;

  void OnPointerDown() override;
  // The press has clicked already.
  void OnPointerClick() override {}
  // A submit while selected is one press.
  void OnSubmit() override { Press(); }

 protected:
  void OnFrame() override;

 private:
  float heldTime_ = 0;
};

}  // namespace Menus
