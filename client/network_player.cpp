#include "client/network_player.h"

#include <utility>

#include "client/network_client.h"

namespace ZuqgNetworkClient {

NetworkPlayer::UserPosition NetworkPlayer::DefaultUserPosition() {
  UserPosition position;
  position.ExParam.assign(10, 0);
  return position;
}

NetworkPlayer::NetworkPlayer() : _exParam(10, 0) {}

void NetworkPlayer::OnAttached(NetworkClientCommon* client) {
  _client = client;
}

void NetworkPlayer::OnDetached() {
  _client = nullptr;
}

void NetworkPlayer::OnActivated() {
  _userId.store(_client ? _client->UserId() : 0, std::memory_order_release);
  _isActive.store(true, std::memory_order_release);
  if (OnUpdate) OnUpdate(*this);
}

void NetworkPlayer::OnDeactivated() {
  _isActive.store(false, std::memory_order_release);
  if (OnUpdate) OnUpdate(*this);
}

NetworkPlayer::UserPosition NetworkPlayer::OnTick() const {
  UserPosition tick;
  tick.Uid = UserId();
  std::lock_guard guard(_mutex);
  tick.Position = _position;
  tick.Direction = _direction;
  tick.UserState = _userState;
  tick.ExParam = _exParam;
  return tick;
}

NetworkPlayer::Float3 NetworkPlayer::Position() const {
  std::lock_guard guard(_mutex);
  return _position;
}
void NetworkPlayer::Position(const Float3& value) {
  std::lock_guard guard(_mutex);
  _position = value;
}
std::int16_t NetworkPlayer::Direction() const {
  std::lock_guard guard(_mutex);
  return _direction;
}
void NetworkPlayer::Direction(std::int16_t value) {
  std::lock_guard guard(_mutex);
  _direction = value;
}
std::int16_t NetworkPlayer::UserState() const {
  std::lock_guard guard(_mutex);
  return _userState;
}
void NetworkPlayer::UserState(std::int16_t value) {
  std::lock_guard guard(_mutex);
  _userState = value;
}
std::vector<std::uint8_t> NetworkPlayer::ExParam() const {
  std::lock_guard guard(_mutex);
  return _exParam;
}
void NetworkPlayer::ExParam(std::vector<std::uint8_t> value) {
  std::lock_guard guard(_mutex);
  _exParam = std::move(value);
}

void NetworkView::IsActive(bool active) {
  const bool changed = _isActive != active;
  _isActive = active;
  if (changed && !active && OnDeactivated) OnDeactivated(*this);
}

void NetworkViewInternal::Update(UserPosition userPosition) {
  _userPosition = std::move(userPosition);
  if (OnUpdate) OnUpdate(*this);
}

void NetworkViewInternal::Deactivate() {
  IsActive(false);
  if (OnDeactivated) OnDeactivated(*this);
}

}  // namespace ZuqgNetworkClient
