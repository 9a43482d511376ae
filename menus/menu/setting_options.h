#pragma once

// The option lists of the option selectors: a caption, an explanation, and entries that each
// have a name and may have a description. Written out entry by entry (SettingOptionsIndividual)
// or generated from a template with a label per entry (SettingOptionsSerial). The last
// CountOfAdministratorOnlyItems entries are offered to administrators only. Lists are settings
// assets loaded from JSON:
//
//   {"kind": "individual", "caption": {"table": ..., "entry": ...}, "description": {...},
//    "items": [{"name": {...}, "description": {...}}], "countOfAdministratorOnlyItems": 0}
//   {"kind": "serial", "caption": {...}, "description": {...}, "countOfAllItems": 11,
//    "countOfAdministratorOnlyItems": 0, "itemTemplate": {"name": {...}},
//    "specificSettingOptionItems": [{"index": 1, "item": {"name": {...}}}],
//    "format": "AlphabetUpper" | "AlphabetLower" | "Number", "indexOffset": 0}
//
// Descriptions may be left out. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/localization/localized_string.h"
#include "engine/settings_asset.h"
#include "menus/menu/error_message_list.h"

namespace Zuq::Engine {
class World;
}

namespace Menus {

struct SettingOptionItem {
  Zuq::Engine::LocalizedString Name;
  std::optional<Zuq::Engine::LocalizedString> Description;
};

class SettingOptions : public Zuq::Engine::SettingsAsset {
 public:
  virtual Zuq::Engine::LocalizedString Caption() const = 0;
  // Shown while the selector has the focus; none: nothing to explain.
  virtual std::optional<Zuq::Engine::LocalizedString> Description() const = 0;
  virtual std::int32_t CountOfAllItems() const = 0;
  virtual std::int32_t CountOfAdministratorOnlyItems() const = 0;
  // None outside 0..CountOfAllItems - 1.
  virtual const SettingOptionItem* GetItem(std::int32_t index) const = 0;

  // All entries but the administrators' tail.
  std::int32_t CountOfUserItems() const;
  // The entries `isAdministrator` may pick.
  std::int32_t CountOfItems(bool isAdministrator) const;
  // The entries the signed-in user may pick (a user's without one).
  std::int32_t CountOfItems() const;

  // Loads a list by its "kind" as the world's settings asset named `name`. A malformed list
  // (nlohmann::json's errors), an unknown kind, a negative count, an administrators' tail longer
  // than the list, or a serial label outside its alphabet is refused (std::invalid_argument)
  // and loads nothing.
  static SettingOptions& Load(Zuq::Engine::World& world, std::string name,
                              const nlohmann::json& json);
  // The loaded list of that name, or none.
  static SettingOptions* Find(Zuq::Engine::World& world, std::string_view name);
};

class SettingOptionsIndividual : public SettingOptions {
 public:
  struct ItemData {
    LocalizedTextReference name;
    std::optional<LocalizedTextReference> description;
  };
  struct Data {
    LocalizedTextReference caption;
    std::optional<LocalizedTextReference> description;
    std::vector<ItemData> items;
    std::int32_t countOfAdministratorOnlyItems = 0;
  };

  explicit SettingOptionsIndividual(Data data);
  static Data FromJson(const nlohmann::json& json);

  Zuq::Engine::LocalizedString Caption() const override { return caption_; }
  std::optional<Zuq::Engine::LocalizedString> Description() const override { return description_; }
  std::int32_t CountOfAllItems() const override { return static_cast<std::int32_t>(items_.size()); }
  std::int32_t CountOfAdministratorOnlyItems() const override {
    return countOfAdministratorOnlyItems_;
  }
  const SettingOptionItem* GetItem(std::int32_t index) const override;

 private:
  Zuq::Engine::LocalizedString caption_;
  std::optional<Zuq::Engine::LocalizedString> description_;
  std::vector<SettingOptionItem> items_;
  std::int32_t countOfAdministratorOnlyItems_ = 0;
};

class SettingOptionsSerial : public SettingOptions {
 public:
  enum class Format : std::int32_t { AlphabetUpper = 0, AlphabetLower = 1, Number = 2 };

  struct SpecificSettingOptionItem {
    std::int32_t Index = 0;
    SettingOptionsIndividual::ItemData Item;
  };
  struct Data {
    LocalizedTextReference caption;
    std::optional<LocalizedTextReference> description;
    std::int32_t countOfAllItems = 0;
    std::int32_t countOfAdministratorOnlyItems = 0;
    // Format texts with the entry's label as {0}.
    SettingOptionsIndividual::ItemData itemTemplate;
    std::vector<SpecificSettingOptionItem> specificSettingOptionItems;
    Format format = Format::Number;
    std::int32_t indexOffset = 0;
  };

  explicit SettingOptionsSerial(Data data);
  static Data FromJson(const nlohmann::json& json);

  // The label of entry `index`: "A" + n, "a" + n or the decimal n + 1, for n = index + offset;
  // none when a letter would leave the alphabet.
  static std::optional<std::string> Label(Format format, std::int64_t n);

  // Generates the entries again: each index's hand-written entry when there is one, else the
  // template's texts with the index's label.
  void EnsureItems();

  Zuq::Engine::LocalizedString Caption() const override { return data_.caption.Make(); }
  std::optional<Zuq::Engine::LocalizedString> Description() const override;
  std::int32_t CountOfAllItems() const override { return data_.countOfAllItems; }
  std::int32_t CountOfAdministratorOnlyItems() const override {
    return data_.countOfAdministratorOnlyItems;
  }
  const SettingOptionItem* GetItem(std::int32_t index) const override;

 protected:
  void OnEnabled() override { EnsureItems(); }

 private:
  Data data_;
  std::vector<SettingOptionItem> items_;
};

}  // namespace Menus
