#pragma once

// Tracks every pointer (the mouse's primary button, each finger) from the frame it goes down to
// the first frame it is no longer seen, for the whole run: one instance, kept across scene loads
// (a later one destroys its own object). Each frame it raises OnPointerDown for a new pointer,
// keeps the last position of the others, and ends the pointers not seen this frame, raising the
// pointer's own OnPointerUp and then the handler's.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/input/raw_input.h"
#include "engine/math.h"

namespace Util {

class GeneralPointerHandler : public Zuq::Engine::Component {
 public:
  class Pointer {
   public:
    virtual ~Pointer() = default;
    Zuq::Engine::Vec2 LastPosition{};  // screen pixels
    bool IsActive = true;
    Zuq::Engine::Event<Pointer&> OnPointerUp;
  };

  class PointerUpdateable : public Pointer {
   public:
    static constexpr int PointerIdMouse = -1;

    explicit PointerUpdateable(int pointerId) : PointerId(pointerId) {}
    const int PointerId;  // -1 for the mouse, else the finger id

    void Update(Zuq::Engine::Vec2 position, std::int64_t frame) {
      LastPosition = position;
      lastUpdatedAt_ = frame;
    }
    std::int64_t LastUpdatedAt() const { return lastUpdatedAt_; }

   private:
    std::int64_t lastUpdatedAt_ = 0;
  };

  Zuq::Engine::Event<Pointer&> OnPointerDown;
  Zuq::Engine::Event<Pointer&> OnPointerUp;

  // The registered instance of the current world, or none.
  static GeneralPointerHandler* Instance();
  // The touch of that finger this frame in the current world, or none.
  static std::optional<Zuq::Engine::Touch> GetTouchByFingerId(int fingerId);

  // The tracked pointers, by id (the mouse first).
  std::vector<std::shared_ptr<PointerUpdateable>> Pointers() const;

 protected:
  void OnWake() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void Track(int pointerId, Zuq::Engine::Vec2 position, std::int64_t frame);

  std::map<int, std::shared_ptr<PointerUpdateable>> pointers_;
};

}  // namespace Util
