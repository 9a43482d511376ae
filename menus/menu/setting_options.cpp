/*
 * Turns JSON into named option lists, either written out entry by entry or generated from a
 * template. Load picks the class by "kind", its FromJson reads a Data, and the constructor checks
 * that and builds the entries that GetItem hands out. Administrators' entries are a tail of the
 * list, so a count alone says which entries a user may pick. Malformed input throws.
 */
#include "menus/menu/setting_options.h"

#include <stdexcept>

#include "engine/world.h"
#include "menus/kit/signed_in_user.h"

namespace Menus {

using Zuq::Engine::LocalizedString;

namespace {

// A missing key and an explicit null both mean none. A value that is present but cannot be
// converted still throws.
std::optional<LocalizedTextReference> OptionalReference(const nlohmann::json& json,
                                                        const char* key) {
  auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  return found->get<LocalizedTextReference>();
}

// The name is required and its absence throws, while the description may be left out.
SettingOptionsIndividual::ItemData ItemOf(const nlohmann::json& json) {
  return {json.at("name").get<LocalizedTextReference>(), OptionalReference(json, "description")};
}

SettingOptionItem Made(const SettingOptionsIndividual::ItemData& item,
                       std::vector<Zuq::Engine::FormatArgument> arguments = {}) {
  // The name is made first, while the arguments are still whole, since the description below takes
  // them by move.
  SettingOptionItem made{item.name.Make(arguments), std::nullopt};
  if (item.description) made.Description = item.description->Make(std::move(arguments));
  return made;
}

// Equal counts pass, which gives a list for administrators only. 3 entries with 4 for
// administrators throw.
void CheckCounts(std::int32_t all, std::int32_t administratorOnly) {
  if (all < 0 || administratorOnly < 0 || administratorOnly > all) {
    throw std::invalid_argument("option list counts out of range: " + std::to_string(all) +
                                " entries, " + std::to_string(administratorOnly) +
                                " for administrators");
  }
}

// Null for an index outside the items. The pointer leads into the vector, so it is good only until
// the items are rebuilt.
template <class T>
const T* At(const std::vector<T>& items, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return nullptr;
  return &items[static_cast<std::size_t>(index)];
}

}  // namespace

// ---------------------------------------------------------------- the base

std::int32_t SettingOptions::CountOfUserItems() const {
  // Cannot go below zero, as CheckCounts refuses a tail longer than the list: 11 entries with 1
  // for administrators leave 10.
  return CountOfAllItems() - CountOfAdministratorOnlyItems();
}

std::int32_t SettingOptions::CountOfItems(bool isAdministrator) const {
  return isAdministrator ? CountOfAllItems() : CountOfUserItems();
}

std::int32_t SettingOptions::CountOfItems() const {
  return CountOfItems(IsAdministrator(world()));
}

// FromJson is evaluated as an argument, so a list it refuses throws before LoadSettingsAsset is
// entered.
SettingOptions& SettingOptions::Load(Zuq::Engine::World& world, std::string name,
                                     const nlohmann::json& json) {
  const std::string kind = json.at("kind").get<std::string>();
  if (kind == "individual") {
    return world.LoadSettingsAsset<SettingOptionsIndividual>(
        std::move(name), SettingOptionsIndividual::FromJson(json));
  }
  if (kind == "serial") {
    return world.LoadSettingsAsset<SettingOptionsSerial>(std::move(name),
                                                         SettingOptionsSerial::FromJson(json));
  }
  throw std::invalid_argument("unknown option list kind \"" + kind + "\"");
}

// Searches the loaded lists in turn and returns the first with this name, or null.
SettingOptions* SettingOptions::Find(Zuq::Engine::World& world, std::string_view name) {
  for (SettingOptions* options : world.FindSettingsAssets<SettingOptions>()) {
    if (options->Name() == name) return options;
  }
  return nullptr;
}

// ---------------------------------------------------------------- written out

SettingOptionsIndividual::SettingOptionsIndividual(Data data)
    : caption_(data.caption.Make()),
      countOfAdministratorOnlyItems_(data.countOfAdministratorOnlyItems) {
  // Checked here as well as in FromJson, so the rule also holds for a Data built by other means.
  CheckCounts(static_cast<std::int32_t>(data.items.size()), countOfAdministratorOnlyItems_);
  if (data.description) description_ = data.description->Make();
  for (const ItemData& item : data.items) items_.push_back(Made(item));
}

SettingOptionsIndividual::Data SettingOptionsIndividual::FromJson(const nlohmann::json& json) {
  Data data;
  data.caption = json.at("caption").get<LocalizedTextReference>();
  data.description = OptionalReference(json, "description");
  for (const auto& item : json.at("items")) data.items.push_back(ItemOf(item));
  // Left out, it is 0 and the whole list is open to users.
  data.countOfAdministratorOnlyItems = json.value("countOfAdministratorOnlyItems", 0);
  CheckCounts(static_cast<std::int32_t>(data.items.size()), data.countOfAdministratorOnlyItems);
  return data;
}

const SettingOptionItem* SettingOptionsIndividual::GetItem(std::int32_t index) const {
  return At(items_, index);
}

// ---------------------------------------------------------------- generated

SettingOptionsSerial::SettingOptionsSerial(Data data) : data_(std::move(data)) {
  CheckCounts(data_.countOfAllItems, data_.countOfAdministratorOnlyItems);
  // Tries each label up front, so that EnsureItems finds one for every index. Entries with their
  // own text are tested too: 27 letters from "A" are refused even if index 26 is written by hand.
  for (std::int32_t i = 0; i < data_.countOfAllItems; ++i) {
    // The sum is made in 64 bits, as two large 32-bit values could overflow.
    if (!Label(data_.format, std::int64_t{i} + data_.indexOffset)) {
      throw std::invalid_argument("option list label of entry " + std::to_string(i) +
                                  " leaves the alphabet");
    }
  }
  EnsureItems();
}

SettingOptionsSerial::Data SettingOptionsSerial::FromJson(const nlohmann::json& json) {
  Data data;
  data.caption = json.at("caption").get<LocalizedTextReference>();
  data.description = OptionalReference(json, "description");
  data.countOfAllItems = json.at("countOfAllItems").get<std::int32_t>();
  data.countOfAdministratorOnlyItems = json.value("countOfAdministratorOnlyItems", 0);
  data.itemTemplate = ItemOf(json.at("itemTemplate"));
  // An index is not compared with the count here. One outside the list matches no entry in
  // EnsureItems and has no effect.
  for (const auto& specific : json.value("specificSettingOptionItems", nlohmann::json::array())) {
    data.specificSettingOptionItems.push_back(
        {specific.at("index").get<std::int32_t>(), ItemOf(specific.at("item"))});
  }
  // Without a format the labels are numbers, but an unknown one throws instead of falling back.
  const std::string format = json.value("format", std::string("Number"));
  if (format == "AlphabetUpper") {
    data.format = Format::AlphabetUpper;
  } else if (format == "AlphabetLower") {
    data.format = Format::AlphabetLower;
  } else if (format == "Number") {
    data.format = Format::Number;
  } else {
    throw std::invalid_argument("unknown option label format \"" + format + "\"");
  }
  data.indexOffset = json.value("indexOffset", 0);
  return data;
}

// Takes a position counted from zero: 2 gives "C", "c" or "3". Letters exist for 0 to 25 only,
// while numbers have no such limit, so -1 gives "0".
std::optional<std::string> SettingOptionsSerial::Label(Format format, std::int64_t n) {
  switch (format) {
    case Format::AlphabetUpper:
    case Format::AlphabetLower:
      if (n < 0 || n >= 26) return std::nullopt;
      return std::string(1, static_cast<char>((format == Format::AlphabetUpper ? 'A' : 'a') + n));
    case Format::Number:
      return std::to_string(n + 1);
  }
  return std::nullopt;
}

// Rebuilds the entries from data_ alone, so calling it again gives the same list. Pointers
// obtained from GetItem before the call no longer hold.
void SettingOptionsSerial::EnsureItems() {
  items_.clear();
  items_.reserve(static_cast<std::size_t>(data_.countOfAllItems));
  for (std::int32_t i = 0; i < data_.countOfAllItems; ++i) {
    const SpecificSettingOptionItem* specific = nullptr;
    for (const SpecificSettingOptionItem& s : data_.specificSettingOptionItems) {
      if (s.Index == i) {
        specific = &s;
        // The first match wins if an index is listed twice.
        break;
      }
    }
    if (specific) {
      // A hand-written entry gets no label argument, so its text stands as it is.
      items_.push_back(Made(specific->Item));
    } else {
      std::string label = Label(data_.format, std::int64_t{i} + data_.indexOffset).value_or("");
      items_.push_back(Made(data_.itemTemplate, {Zuq::Engine::FormatArgument(label)}));
    }
  }
}

// Made anew from the stored reference on each call, unlike the written-out list, which makes its
// description once in the constructor.
std::optional<LocalizedString> SettingOptionsSerial::Description() const {
  if (!data_.description) return std::nullopt;
  return data_.description->Make();
}

const SettingOptionItem* SettingOptionsSerial::GetItem(std::int32_t index) const {
  return At(items_, index);
}

}  // namespace Menus
