#pragma once

// Switches the operators change without a new build: a flat JSON object parsed into typed maps
// (GeneralSettings), held per settings text by a GeneralSettingsHolder that tells its
// subscribers of every new text, and appliers that bind one key of one holder to a scene event,
// with a default for when the key or the holder is missing. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "foundation/core/indexed_component.h"

namespace Util {

class TextAutoLoader;

class GeneralSettings {
 public:
  // Throws nlohmann::json::parse_error for a syntax error and std::invalid_argument ("JSON must
  // be an object:\n" and the text) for another root. Booleans, integral numbers (those beyond
  // 64 signed bits as doubles), other numbers, strings and objects are kept; the rest skipped.
  static GeneralSettings Parse(std::string_view json);
  static bool TryParse(std::string_view json, std::optional<GeneralSettings>& settings);

  // Missing keys throw std::out_of_range.
  bool GetBool(const std::string& key) const { return Get(bools_, key); }
  std::int64_t GetLong(const std::string& key) const { return Get(longs_, key); }
  double GetDouble(const std::string& key) const { return Get(doubles_, key); }
  const std::string& GetString(const std::string& key) const { return Get(strings_, key); }

  bool TryGetBool(const std::string& key, bool& value) const { return TryGet(bools_, key, value); }
  bool TryGetLong(const std::string& key, std::int64_t& value) const {
    return TryGet(longs_, key, value);
  }
  bool TryGetDouble(const std::string& key, double& value) const {
    return TryGet(doubles_, key, value);
  }
  bool TryGetString(const std::string& key, std::string& value) const {
    return TryGet(strings_, key, value);
  }

  // The stored object mapped onto a new T by member names (nlohmann's from_json of T).
  template <class T>
  T GetObject(const std::string& key) const {
    return Get(objects_, key).template get<T>();
  }
  template <class T>
  bool TryGetObject(const std::string& key, std::optional<T>& value) const {
    auto it = objects_.find(key);
    if (it == objects_.end()) {
      value.reset();
      return false;
    }
    value = it->second.template get<T>();
    return true;
  }

  // Stores into that type's map only: the key stays in the others.
  void Set(const std::string& key, bool value) { bools_[key] = value; }
  void Set(const std::string& key, std::int64_t value) { longs_[key] = value; }
  void Set(const std::string& key, double value) { doubles_[key] = value; }
  void Set(const std::string& key, std::string value) { strings_[key] = std::move(value); }
  void Set(const std::string& key, const char* value) { strings_[key] = value; }

  bool HasBool(const std::string& key) const { return bools_.contains(key); }
  bool HasLong(const std::string& key) const { return longs_.contains(key); }
  bool HasDouble(const std::string& key) const { return doubles_.contains(key); }
  bool HasString(const std::string& key) const { return strings_.contains(key); }
  bool HasObject(const std::string& key) const { return objects_.contains(key); }

 private:
  template <class V>
  using Map = std::map<std::string, V, std::less<>>;
  template <class V>
  static const V& Get(const Map<V>& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) throw std::out_of_range("no general setting \"" + key + "\"");
    return it->second;
  }
  template <class V>
  static bool TryGet(const Map<V>& map, const std::string& key, V& value) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    value = it->second;
    return true;
  }

  Map<bool> bools_;
  Map<std::int64_t> longs_;
  Map<double> doubles_;
  Map<std::string> strings_;
  Map<nlohmann::json> objects_;
};

class GeneralSettingsHolder : public IndexedComponent<GeneralSettingsHolder> {
 public:
  using Handler = std::function<void(const GeneralSettings&)>;
  using Token = Zuq::Engine::Event<const GeneralSettings&>::Token;

  std::string id;
  std::string textAutoLoaderId;

  std::string Id() const override { return id; }
  const GeneralSettings& Settings() const { return generalSettings_; }

  // Adds `handler` (until `owner`, if any, is destroyed or RemoveOnGeneralSettingsUpdate), then
  // calls it at once with the current settings.
  Token AddOnGeneralSettingsUpdate(Zuq::Engine::Ref<Zuq::Engine::Object> owner, Handler handler);
  void RemoveOnGeneralSettingsUpdate(Token token) { onGeneralSettingsUpdate_.Remove(token); }

  // A text that parses to an object replaces the settings and is raised; any other is ignored.
  void JsonChangeHandler(const std::string& json);

  bool GetBool(const std::string& key) const { return generalSettings_.GetBool(key); }
  std::int64_t GetLong(const std::string& key) const { return generalSettings_.GetLong(key); }
  double GetDouble(const std::string& key) const { return generalSettings_.GetDouble(key); }
  const std::string& GetString(const std::string& key) const {
    return generalSettings_.GetString(key);
  }
  bool TryGetBool(const std::string& key, bool& v) const {
    return generalSettings_.TryGetBool(key, v);
  }
  bool TryGetLong(const std::string& key, std::int64_t& v) const {
    return generalSettings_.TryGetLong(key, v);
  }
  bool TryGetDouble(const std::string& key, double& v) const {
    return generalSettings_.TryGetDouble(key, v);
  }
  bool TryGetString(const std::string& key, std::string& v) const {
    return generalSettings_.TryGetString(key, v);
  }
  template <class T>
  T GetObject(const std::string& key) const {
    return generalSettings_.GetObject<T>(key);
  }
  template <class T>
  bool TryGetObject(const std::string& key, std::optional<T>& v) const {
    return generalSettings_.TryGetObject<T>(key, v);
  }

  // Sets one value, then raises every subscriber with the whole settings.
  template <class V>
  void Set(const std::string& key, V value) {
    generalSettings_.Set(key, std::move(value));
    onGeneralSettingsUpdate_.Raise(generalSettings_);
  }

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  GeneralSettings generalSettings_;
  Zuq::Engine::Event<const GeneralSettings&> onGeneralSettingsUpdate_;
  Zuq::Engine::Ref<TextAutoLoader> textAutoLoader_;
  std::uint64_t loaderToken_ = 0;
};

namespace detail {
// How each applier reads its key: only from its own type's map.
template <class T>
struct ApplierRead;
template <>
struct ApplierRead<bool> {
  static bool Try(const GeneralSettings& s, const std::string& k, bool& v) {
    return s.TryGetBool(k, v);
  }
};
template <>
struct ApplierRead<std::int32_t> {
  static bool Try(const GeneralSettings& s, const std::string& k, std::int32_t& v) {
    std::int64_t l = 0;
    if (!s.TryGetLong(k, l)) return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(l));  // the low 32 bits
    return true;
  }
};
template <>
struct ApplierRead<std::int64_t> {
  static bool Try(const GeneralSettings& s, const std::string& k, std::int64_t& v) {
    return s.TryGetLong(k, v);
  }
};
template <>
struct ApplierRead<float> {
  static bool Try(const GeneralSettings& s, const std::string& k, float& v) {
    double d = 0;
    if (!s.TryGetDouble(k, d)) return false;
    v = static_cast<float>(d);
    return true;
  }
};
template <>
struct ApplierRead<double> {
  static bool Try(const GeneralSettings& s, const std::string& k, double& v) {
    return s.TryGetDouble(k, v);
  }
};
template <>
struct ApplierRead<std::string> {
  static bool Try(const GeneralSettings& s, const std::string& k, std::string& v) {
    return s.TryGetString(k, v);
  }
};
}  // namespace detail

// Binds `key` of the holder `settingsHolderId` to `onUpdate`: at the first frame and with every
// update of the holder; a missing holder applies `defaultValue` once.
template <class T>
class GeneralSettingsApplier : public Zuq::Engine::Component {
 public:
  std::string settingsHolderId;
  std::string key;
  Zuq::Engine::Event<T> onUpdate;
  T defaultValue{};

 protected:
  void OnFirstFrame() override {
    GeneralSettingsHolder* holder = nullptr;
    if (!settingsHolderId.empty() && GeneralSettingsHolder::TryGetValue(settingsHolderId, holder)) {
      holder_ = holder;
      token_ = holder->AddOnGeneralSettingsUpdate(
          this, [this](const GeneralSettings& settings) { onUpdate.Raise(ValueOf(settings)); });
      return;
    }
    onUpdate.Raise(defaultValue);
  }
  void OnDestroyed() override {
    if (auto* holder = holder_.Get()) holder->RemoveOnGeneralSettingsUpdate(token_);
  }
  virtual T ValueOf(const GeneralSettings& settings) const {
    T value{};
    return detail::ApplierRead<T>::Try(settings, key, value) ? value : defaultValue;
  }

 private:
  Zuq::Engine::Ref<GeneralSettingsHolder> holder_;
  std::uint64_t token_ = 0;
};

class GeneralSettingsApplierBool : public GeneralSettingsApplier<bool> {
 public:
  bool reverse = false;

 protected:
  bool ValueOf(const GeneralSettings& settings) const override {
    bool value = false;
    return settings.TryGetBool(key, value) ? (value != reverse) : defaultValue;
  }
};
class GeneralSettingsApplierInt : public GeneralSettingsApplier<std::int32_t> {};
class GeneralSettingsApplierLong : public GeneralSettingsApplier<std::int64_t> {};
class GeneralSettingsApplierFloat : public GeneralSettingsApplier<float> {};
class GeneralSettingsApplierDouble : public GeneralSettingsApplier<double> {};
class GeneralSettingsApplierString : public GeneralSettingsApplier<std::string> {};

}  // namespace Util
