/*
 * Carries user state between scene objects and the network client, in both directions. For the own
 * user, an update hook can copy a component's position and yaw into fields held under a mutex, and
 * OnTick copies those fields out as one record. For another user, each arriving record is stored
 * in the view first, and then the view's hook runs, by default moving the bound scene object. Both
 * sides share the weak binding in NetworkAttachment.
 */
#include "client/network_player.h"

#include <cmath>
#include <utility>

#include "client/network_client.h"
#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace ZuqgNetworkClient {

// Gives null both for a missing client and for one of another type, since dynamic_cast of a null
// pointer is null.
NetworkClient* NetworkAttachment::GetNetworkClient() const {
  return dynamic_cast<NetworkClient*>(Client());
}

void NetworkAttachment::Bind(Zuq::Engine::SceneObject* sceneObject) {
  sceneObject_ = sceneObject;
  // Without this, GetComponent would still return the component of an earlier binding.
  component_ = nullptr;
}

void NetworkAttachment::Bind(Zuq::Engine::Component* component) {
  component_ = component;
  sceneObject_ = component ? &component->sceneObject() : nullptr;
}

NetworkPlayer::UserPosition NetworkPlayer::DefaultUserPosition() {
  UserPosition position;
  position.ExParam.assign(10, 0);
  return position;
}

NetworkPlayer::NetworkPlayer() : exParam_(10, 0), userPosition_(DefaultUserPosition()) {}

void NetworkPlayer::OnAttached(NetworkClientCommon* client) {
  client_ = client;
}

void NetworkPlayer::OnDetached() {
  client_ = nullptr;
}

void NetworkPlayer::OnActivated() {
  // The id is stored before the flag, so a thread that reads IsActive() as true also sees this id.
  // Deactivation leaves the id in place.
  userId_.store(client_ ? client_->UserId() : 0, std::memory_order_release);
  isActive_.store(true, std::memory_order_release);
  if (OnUpdate) OnUpdate(*this);
}

void NetworkPlayer::OnDeactivated() {
  isActive_.store(false, std::memory_order_release);
  if (OnUpdate) OnUpdate(*this);
}

NetworkPlayer::UserPosition NetworkPlayer::OnTick() const {
  UserPosition tick;
  // The id is atomic and is read outside the lock, which covers the four fields below.
  tick.Uid = UserId();
  std::lock_guard guard(mutex_);
  tick.Position = position_;
  tick.Direction = direction_;
  tick.UserState = userState_;
  tick.ExParam = exParam_;
  return tick;
}

void NetworkPlayer::Write(const Float3& position, std::int16_t direction, std::int16_t userState,
                          std::span<const std::uint8_t> exParam) {
  std::lock_guard guard(mutex_);
  position_ = position;
  direction_ = direction;
  userState_ = userState;
  exParam_.assign(exParam.begin(), exParam.end());
}

void NetworkPlayer::OnUpdateDefault(NetworkPlayer& player) {
  Zuq::Engine::Component* component = player.GetComponent();
  if (component == nullptr || player.GetSceneObject() == nullptr) return;
  const Zuq::Engine::Transform& transform = component->transform();
  const Zuq::Engine::Vec3 at = transform.Position();
  player.Position(Float3{at.x, at.y, at.z});
  // Sixteenths of a degree, truncated toward zero; a product that is not finite gives 0.
  const float sixteenths = transform.EulerAngles().y * 16.0f;
  // For example, a yaw of 90.1 degrees gives about 1441.6 and is stored as 1441.
  player.Direction(std::isfinite(sixteenths)
                       ? static_cast<std::int16_t>(static_cast<std::int32_t>(sixteenths))
                       : std::int16_t{0});
}

NetworkView::NetworkView(NetworkClientCommon* client, UserPosition first)
    : OnUpdate(&NetworkView::OnUpdateDefault), client_(client), userPosition_(std::move(first)) {}

void NetworkView::IsActive(bool active) {
  const bool changed = isActive_ != active;
  // Set before the callback runs, so OnDeactivated already sees the view as inactive.
  isActive_ = active;
  if (changed && !active && OnDeactivated) OnDeactivated(*this);
}

void NetworkView::Attach(Zuq::Engine::SceneObject* sceneObject) {
  Bind(sceneObject);
  isActive_ = true;
}

void NetworkView::Attach(Zuq::Engine::Component* component) {
  Bind(component);
  isActive_ = true;
}

void NetworkView::OnUpdateDefault(NetworkView& view) {
  Zuq::Engine::SceneObject* sceneObject = view.GetSceneObject();
  if (sceneObject == nullptr) return;
  const auto& at = view.Position();
  sceneObject->transform().SetPosition(Zuq::Engine::Vec3{at.X, at.Y, at.Z});
  // Dividing as float keeps the fraction: a direction of 1441 becomes 90.0625 degrees.
  sceneObject->transform().SetEulerAngles(
      Zuq::Engine::Vec3{0, static_cast<float>(view.Direction()) / 16.0f, 0});
}

// The base starts with an empty record and Store fills it; no hook runs during construction.
NetworkViewInternal::NetworkViewInternal(NetworkClientCommon* client, const FrameUser& first)
    : NetworkView(client, UserPosition{}) {
  Store(first);
}

void NetworkViewInternal::Store(const FrameUser& user) {
  userPosition_.Uid = user.Uid;
  userPosition_.Position = user.Position;
  userPosition_.Direction = user.Direction;
  userPosition_.UserState = user.UserState;
  userPosition_.ExParam.assign(user.ExParam.begin(), user.ExParam.end());  // keeps its capacity
}

void NetworkViewInternal::RunOnUpdate() {
  using Default = void (*)(NetworkView&);
  // target gives null unless the hook holds a plain function pointer of this type, so a lambda or
  // an empty hook falls through to the next test, which keeps an empty one from being called and
  // throwing.
  if (const Default* f = OnUpdate.target<Default>(); f && *f == &NetworkView::OnUpdateDefault) {
    OnUpdateDefault(*this);
  } else if (OnUpdate) {
    OnUpdate(*this);
  }
}

void NetworkViewInternal::Update(UserPosition userPosition) {
  // Replaces the whole record, including the storage of its extra parameters, unlike the overload
  // below.
  userPosition_ = std::move(userPosition);
  RunOnUpdate();
}

void NetworkViewInternal::Update(const FrameUser& user) {
  Store(user);
  RunOnUpdate();
}

void NetworkViewInternal::Deactivate() {
  IsActive(false);
  if (OnDeactivated) OnDeactivated(*this);
}

}  // namespace ZuqgNetworkClient
