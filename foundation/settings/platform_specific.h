#pragma once

// Values chosen by the platform the client runs on. PlatformSpecific<T> names one value per
// platform; its serializable forms read them from JSON: form 1 with a field per platform
// ("standaloneWindows64", "standaloneOsx", "android", "ios"), form 2 with one "standalone" value
// for both desktops beside "android" and "ios". Missing fields keep T's default; a field of the
// wrong type raises nlohmann::json::type_error.

#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/application.h"
#include "engine/world.h"

namespace Util {

template <class T>
class PlatformSpecific {
 public:
  virtual ~PlatformSpecific() = default;
  virtual T StandaloneWindows64() const = 0;
  virtual T StandaloneOsx() const = 0;
  virtual T Android() const = 0;
  virtual T Ios() const = 0;

  T Of(Zuq::Engine::RuntimePlatform platform) const {
    using Zuq::Engine::RuntimePlatform;
    switch (platform) {
      case RuntimePlatform::StandaloneWindows64:
        return StandaloneWindows64();
      case RuntimePlatform::StandaloneOsx:
        return StandaloneOsx();
      case RuntimePlatform::Android:
        return Android();
      case RuntimePlatform::Ios:
        return Ios();
    }
    return Android();
  }
  // The value of the platform the running application reports (Application::platform).
  T OfCurrentPlatform() const {
    return Of(Zuq::Engine::Application::Of(Zuq::Engine::World::Current()).platform);
  }
};

namespace detail {
template <class T>
void ReadField(const nlohmann::json& json, std::string_view name, T& field) {
  if (auto it = json.find(name); it != json.end()) it->get_to(field);
}
}  // namespace detail

template <class T>
class PlatformSpecificSerializable1 : public PlatformSpecific<T> {
 public:
  T standaloneWindows64{};
  T standaloneOsx{};
  T android{};
  T ios{};

  T StandaloneWindows64() const override { return standaloneWindows64; }
  T StandaloneOsx() const override { return standaloneOsx; }
  T Android() const override { return android; }
  T Ios() const override { return ios; }

  static PlatformSpecificSerializable1 FromJson(const nlohmann::json& json) {
    PlatformSpecificSerializable1 value;
    detail::ReadField(json, "standaloneWindows64", value.standaloneWindows64);
    detail::ReadField(json, "standaloneOsx", value.standaloneOsx);
    detail::ReadField(json, "android", value.android);
    detail::ReadField(json, "ios", value.ios);
    return value;
  }
};

template <class T>
class PlatformSpecificSerializable2 : public PlatformSpecific<T> {
 public:
  T standalone{};
  T android{};
  T ios{};

  T StandaloneWindows64() const override { return standalone; }
  T StandaloneOsx() const override { return standalone; }
  T Android() const override { return android; }
  T Ios() const override { return ios; }

  static PlatformSpecificSerializable2 FromJson(const nlohmann::json& json) {
    PlatformSpecificSerializable2 value;
    detail::ReadField(json, "standalone", value.standalone);
    detail::ReadField(json, "android", value.android);
    detail::ReadField(json, "ios", value.ios);
    return value;
  }
};

// For nlohmann's get<T>() of settings that embed either form.
template <class T>
void from_json(const nlohmann::json& json, PlatformSpecificSerializable1<T>& value) {
  value = PlatformSpecificSerializable1<T>::FromJson(json);
}
template <class T>
void from_json(const nlohmann::json& json, PlatformSpecificSerializable2<T>& value) {
  value = PlatformSpecificSerializable2<T>::FromJson(json);
}

}  // namespace Util
