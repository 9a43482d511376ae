#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "protocol/multi/multi.h"

namespace ZuqgNetworkClient {

class NetworkClientCommon;

// The own user's network state. Scene code writes the position, direction, user state and extra
// parameters on the main thread; the position timer reads them through OnTick, on its thread, as
// one snapshot taken under the player's lock, so a record never mixes two frames' values.
// Activation and deactivation run on the main thread (the client queues them there).
class NetworkPlayer {
 public:
  using UserPosition = Zuqg::Protocol::Multi::UserPosition;
  using Float3 = Zuqg::Protocol::Multi::Float3;

  static UserPosition DefaultUserPosition();

  NetworkPlayer();
  virtual ~NetworkPlayer() = default;

  // Scene code's hook, run on the main thread after activation and deactivation.
  std::function<void(NetworkPlayer&)> OnUpdate;

  virtual void OnAttached(NetworkClientCommon* client);
  virtual void OnDetached();
  virtual void OnActivated();
  virtual void OnDeactivated();
  // Any thread: the current state as one record (a copy of the extra parameters).
  virtual UserPosition OnTick() const;

  NetworkClientCommon* Client() const { return _client; }
  bool IsActive() const { return _isActive.load(std::memory_order_acquire); }
  std::int64_t UserId() const { return _userId.load(std::memory_order_acquire); }

  Float3 Position() const;
  void Position(const Float3& value);
  std::int16_t Direction() const;
  void Direction(std::int16_t value);
  std::int16_t UserState() const;
  void UserState(std::int16_t value);
  std::vector<std::uint8_t> ExParam() const;
  void ExParam(std::vector<std::uint8_t> value);

 private:
  NetworkClientCommon* _client = nullptr;  // main thread only
  std::atomic<bool> _isActive{false};
  std::atomic<std::int64_t> _userId{0};

  mutable std::mutex _mutex;  // guards the four fields below
  Float3 _position;
  std::int16_t _direction = 0;
  std::int16_t _userState = 0;
  std::vector<std::uint8_t> _exParam;
};

// Another user's network state, made, updated and deactivated by the client on the main thread.
class NetworkView {
 public:
  using UserPosition = Zuqg::Protocol::Multi::UserPosition;

  NetworkView(NetworkClientCommon* client, UserPosition first)
      : _client(client), _userPosition(std::move(first)) {}
  virtual ~NetworkView() = default;

  std::function<void(NetworkView&)> OnUpdate;
  std::function<void(NetworkView&)> OnDeactivated;

  NetworkClientCommon* Client() const { return _client; }
  const UserPosition& GetUserPosition() const { return _userPosition; }
  std::int64_t UserId() const { return _userPosition.Uid; }
  bool IsActive() const { return _isActive; }
  // A change to false runs OnDeactivated.
  void IsActive(bool active);
  // Scene code binds its character: the view becomes active, with no callback.
  void Attach() { _isActive = true; }

 protected:
  NetworkClientCommon* _client;
  UserPosition _userPosition;
  bool _isActive = false;
};

// The view as the client drives it.
class NetworkViewInternal final : public NetworkView {
 public:
  using NetworkView::NetworkView;
  void Update(UserPosition userPosition);
  // Inactive (OnDeactivated when it was active), then OnDeactivated once more.
  void Deactivate();
};

}  // namespace ZuqgNetworkClient
