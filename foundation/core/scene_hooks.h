#pragma once

// What the foundation reaches in the layers above it, declared here and implemented there: each
// hook is a component interface found among the loaded objects (FindHook), so a missing one
// reads as absent. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "engine/world.h"

namespace ZuqgNetworkClient {
class NetworkClient;
}

namespace Util {

// The connection manager: its network client and the signed-in user's information.
class IConnectionSource {
 public:
  virtual ~IConnectionSource() = default;
  // None when the manager has no client.
  virtual ZuqgNetworkClient::NetworkClient* Client() const = 0;
  // The signed-in user's account token; none without user information.
  virtual std::optional<std::string> KavuToken() const = 0;
  // The signed-in user's administrator flag; none without user information.
  virtual std::optional<bool> IsAdministrator() const = 0;
  // False, changing nothing, without user information.
  virtual bool SetAdministrator(bool value) = 0;
};

// Marks the component that shows the network clock's text.
class INetworkClockText {
 public:
  virtual ~INetworkClockText() = default;
};

// The camera-frame overlay.
class ICameraFrameOverlay {
 public:
  virtual ~ICameraFrameOverlay() = default;
  virtual bool IsVisible() const = 0;
  virtual void SetIsVisible(bool visible) = 0;
};

// The audio manager's video volume, 0 to 1, as stored (setting it raises its change event).
class IVideoVolume {
 public:
  virtual ~IVideoVolume() = default;
  virtual float RawVideoVolume() const = 0;
  virtual void SetRawVideoVolume(float volume) = 0;
};

// The local player's display name; the local player's component implements it beside its
// ILocalPlayerMarker.
class ILocalPlayerName {
 public:
  virtual ~ILocalPlayerName() = default;
  virtual void UpdateDisplayName(std::string_view name) = 0;
};

// The first loaded component that implements T (inactive ones too when asked), or none.
template <class T>
T* FindHook(Zuq::Engine::World& world, bool includeInactive = false) {
  return world.FindFirstObjectOfType<T>(includeInactive);
}

}  // namespace Util
