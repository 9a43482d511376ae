#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "protocol/multi/frame.h"
#include "protocol/multi/multi.h"

namespace Zuq::Engine {
class Component;
class SceneObject;
}  // namespace Zuq::Engine

namespace ZuqgNetworkClient {

class NetworkClient;
class NetworkClientCommon;

// What scene code finds bound to a user id (GetNetworkAttachment): the own NetworkPlayer or
// another user's NetworkView. Main thread.
class INetworkAttachment {
 public:
  using UserPosition = Zuqg::Protocol::Multi::UserPosition;

  virtual ~INetworkAttachment() = default;

  // The owning client as the NetworkClient component, or none when it is not one.
  virtual NetworkClient* GetNetworkClient() const = 0;
  // The owning client, or none.
  virtual NetworkClientCommon* Client() const = 0;
  virtual UserPosition GetUserPosition() const = 0;
  // The bound scene object and component; none when unbound or destroyed since.
  virtual Zuq::Engine::SceneObject* GetSceneObject() const = 0;
  virtual Zuq::Engine::Component* GetComponent() const = 0;
  virtual bool IsActive() const = 0;
};

// The binding of an attachment to scene code's character: a scene object alone, or a component
// with its scene object. Held through weak handles, so a destroyed character reads as none.
class NetworkAttachment : public INetworkAttachment {
 public:
  NetworkClient* GetNetworkClient() const override;
  Zuq::Engine::SceneObject* GetSceneObject() const override { return sceneObject_.Get(); }
  Zuq::Engine::Component* GetComponent() const override { return component_.Get(); }

 protected:
  // A scene object and no component (none unbinds both).
  void Bind(Zuq::Engine::SceneObject* sceneObject);
  // A component and its scene object (none unbinds both).
  void Bind(Zuq::Engine::Component* component);

 private:
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> sceneObject_;
  Zuq::Engine::Ref<Zuq::Engine::Component> component_;
};

// The own user's network state. Scene code writes the position, direction, user state and extra
// parameters on the main thread; the position timer reads them through OnTick, on its thread, as
// one snapshot taken under the player's lock, so a record never mixes two frames' values.
// Activation and deactivation run on the main thread (the client queues them there).
class NetworkPlayer : public NetworkAttachment {
 public:
  using Float3 = Zuqg::Protocol::Multi::Float3;

  static UserPosition DefaultUserPosition();

  NetworkPlayer();
  ~NetworkPlayer() override = default;

  // Scene code's hook, run on the main thread after activation and deactivation.
  std::function<void(NetworkPlayer&)> OnUpdate;

  virtual void OnAttached(NetworkClientCommon* client);
  virtual void OnDetached();
  virtual void OnActivated();
  virtual void OnDeactivated();
  // Any thread: the current state as one record (a copy of the extra parameters).
  virtual UserPosition OnTick() const;

  NetworkClientCommon* Client() const override { return client_; }
  bool IsActive() const override { return isActive_.load(std::memory_order_acquire); }
  std::int64_t UserId() const { return userId_.load(std::memory_order_acquire); }

  // Any thread.
  Float3 Position() const { return Read(position_); }
  void Position(const Float3& value) { Write(position_, value); }
  std::int16_t Direction() const { return Read(direction_); }
  void Direction(std::int16_t value) { Write(direction_, value); }
  std::int16_t UserState() const { return Read(userState_); }
  void UserState(std::int16_t value) { Write(userState_, value); }
  std::vector<std::uint8_t> ExParam() const { return Read(exParam_); }
  void ExParam(std::vector<std::uint8_t> value) { Write(exParam_, std::move(value)); }
  // All four of one frame under one hold of the lock, so a tick never sees two frames in one
  // record. The extra parameters are copied into the storage already held.
  void Write(const Float3& position, std::int16_t direction, std::int16_t userState,
             std::span<const std::uint8_t> exParam);
  // A record scene code may keep here; the client neither reads nor changes it (the tick builds
  // its own). DefaultUserPosition at first.
  UserPosition GetUserPosition() const override { return Read(userPosition_); }
  void SetUserPosition(UserPosition value) { Write(userPosition_, std::move(value)); }

  // Main thread: binds scene code's character (see NetworkAttachment); Detach unbinds.
  void Attach(Zuq::Engine::SceneObject* sceneObject) { Bind(sceneObject); }
  void Attach(Zuq::Engine::Component* component) { Bind(component); }
  void Detach() { Bind(static_cast<Zuq::Engine::SceneObject*>(nullptr)); }

  // An OnUpdate scene code may install: with a component bound whose scene object still exists,
  // the position becomes the component's world position and the direction its yaw in sixteenths
  // of a degree.
  static void OnUpdateDefault(NetworkPlayer& player);

 private:
  // One field of those mutex_ guards, copied out or replaced under it.
  template <class T>
  T Read(const T& field) const {
    std::lock_guard guard(mutex_);
    return field;
  }
  template <class T, class V>
  void Write(T& field, V&& value) {
    std::lock_guard guard(mutex_);
    field = std::forward<V>(value);
  }

  NetworkClientCommon* client_ = nullptr;  // main thread only
  std::atomic<bool> isActive_{false};
  std::atomic<std::int64_t> userId_{0};

  mutable std::mutex mutex_;  // guards the fields below
  Float3 position_;
  std::int16_t direction_ = 0;
  std::int16_t userState_ = 0;
  std::vector<std::uint8_t> exParam_;
  UserPosition userPosition_;
};

// Another user's network state, made, updated and deactivated by the client on the main thread.
class NetworkView : public NetworkAttachment {
 public:
  // OnUpdate starts as OnUpdateDefault.
  NetworkView(NetworkClientCommon* client, UserPosition first);
  ~NetworkView() override = default;

  std::function<void(NetworkView&)> OnUpdate;
  std::function<void(NetworkView&)> OnDeactivated;

  NetworkClientCommon* Client() const override { return client_; }
  UserPosition GetUserPosition() const override { return userPosition_; }
  std::int64_t UserId() const { return userPosition_.Uid; }
  const Zuqg::Protocol::Multi::Float3& Position() const { return userPosition_.Position; }
  std::int16_t Direction() const { return userPosition_.Direction; }
  std::int16_t UserState() const { return userPosition_.UserState; }
  const std::vector<std::uint8_t>& ExParam() const { return userPosition_.ExParam; }
  bool IsActive() const override { return isActive_; }
  // A change to false runs OnDeactivated.
  void IsActive(bool active);
  // Scene code binds its character (see NetworkAttachment): the view becomes active, with no
  // callback.
  void Attach(Zuq::Engine::SceneObject* sceneObject);
  void Attach(Zuq::Engine::Component* component);

  // Moves the bound scene object, while it exists, to the view's position and turns it to the
  // yaw of its direction (sixteenths of a degree), with no pitch and no roll.
  static void OnUpdateDefault(NetworkView& view);

 protected:
  NetworkClientCommon* client_;
  UserPosition userPosition_;
  bool isActive_ = false;
};

// The view as the client drives it.
class NetworkViewInternal final : public NetworkView {
 public:
  using FrameUser = Zuqg::Protocol::Multi::FrameUser;

  using NetworkView::NetworkView;
  NetworkViewInternal(NetworkClientCommon* client, const FrameUser& first);

  // Stores the position, then runs OnUpdate (OnUpdateDefault directly while it is the one set).
  void Update(UserPosition userPosition);
  void Update(const FrameUser& user);
  // Stores the position alone, into the storage the view already has.
  void Store(const FrameUser& user);
  // Inactive (OnDeactivated when it was active), then OnDeactivated once more.
  void Deactivate();

  // The number of the last frame that held the user (the client's view set).
  std::uint64_t Stamp() const { return stamp_; }
  void Stamp(std::uint64_t stamp) { stamp_ = stamp; }

 private:
  void RunOnUpdate();

  std::uint64_t stamp_ = 0;
};

}  // namespace ZuqgNetworkClient
