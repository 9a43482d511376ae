/*
 * Turns the raw input of each frame into pointer lifetimes with down and up events. OnWake claims
 * the world's instance slot. OnFrame then makes two passes: Track stamps every pointer it sees
 * with the frame number, and pointers carrying another stamp are ended. Between frames, pointers_
 * holds the ones still down.
 */
#include "foundation/ui/general_pointer_handler.h"

#include "engine/input/input_mapper.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/core/registry.h"

namespace Util {

namespace {

using Slot = detail::InstanceSlot<GeneralPointerHandler, GeneralPointerHandler>;

// Null when the world has no input system; OnFrame then tracks nothing new and ends the pointers
// it still holds.
const Zuq::Engine::RawInput* RawOf(Zuq::Engine::World& world) {
  auto* input = Zuq::Engine::InputSystem::Find(world);
  return input ? &input->Raw() : nullptr;
}

}  // namespace

GeneralPointerHandler* GeneralPointerHandler::Instance() {
  return Slot::Current();
}

std::optional<Zuq::Engine::Touch> GeneralPointerHandler::GetTouchByFingerId(int fingerId) {
  auto* world = Zuq::Engine::World::CurrentOrNull();
  const Zuq::Engine::RawInput* raw = world ? RawOf(*world) : nullptr;
  if (!raw) return std::nullopt;
  for (const auto& touch : raw->Touches()) {
    if (touch.fingerId == fingerId) return touch;
  }
  return std::nullopt;
}

std::vector<std::shared_ptr<GeneralPointerHandler::PointerUpdateable>>
GeneralPointerHandler::Pointers() const {
  std::vector<std::shared_ptr<PointerUpdateable>> out;
  for (const auto& [id, pointer] : pointers_) out.push_back(pointer);
  return out;
}

void GeneralPointerHandler::OnWake() {
  auto& registered = Slot::Of(world());
  if (registered && registered.Get() != this) {
    world().Destroy(sceneObject());
    return;
  }
  world().KeepAcrossSceneLoads(sceneObject());
  registered = this;
}

void GeneralPointerHandler::OnDestroyed() {
  auto& registered = Slot::Of(world());
  // A duplicate destroyed by OnWake also comes through here; the comparison keeps it from clearing
  // the first instance's registration.
  if (registered.Get() == this) registered = nullptr;
}

void GeneralPointerHandler::Track(int pointerId, Zuq::Engine::Vec2 position, std::int64_t frame) {
  if (auto it = pointers_.find(pointerId); it != pointers_.end()) {
    it->second->Update(position, frame);
    return;
  }
  auto pointer = std::make_shared<PointerUpdateable>(pointerId);
  // Stamped and stored before the event, so listeners see a valid position and find the pointer in
  // Pointers().
  pointer->Update(position, frame);
  pointers_.emplace(pointerId, pointer);
  OnPointerDown.Raise(*pointer);
}

void GeneralPointerHandler::OnFrame() {
  const std::int64_t frame = world().Time().frameCount;
  if (const Zuq::Engine::RawInput* raw = RawOf(world())) {
    if (raw->GetMouseButton(0)) {
      Zuq::Engine::Vec3 mouse = raw->MousePosition();
      Track(PointerUpdateable::PointerIdMouse, {mouse.x, mouse.y}, frame);
    }
    for (const auto& touch : raw->Touches()) Track(touch.fingerId, touch.position, frame);
  }
  // Pointers() returns a copy, which lets the loop erase from pointers_ and keeps each pointer
  // alive while its up events run.
  for (const auto& pointer : Pointers()) {
    // A finger stamped in frame 41 and absent in 42 ends in 42. Clearing IsActive elsewhere ends a
    // pointer too; if it is still held, the next frame tracks it as a new one.
    if (pointer->LastUpdatedAt() != frame) pointer->IsActive = false;
    if (pointer->IsActive) continue;
    pointers_.erase(pointer->PointerId);
    pointer->OnPointerUp.Raise(*pointer);
    OnPointerUp.Raise(*pointer);
  }
}

}  // namespace Util
