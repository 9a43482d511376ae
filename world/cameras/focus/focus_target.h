#pragma once

// Focus targets: things in the world worth looking at closely (a video screen, a sign) that the
// camera's focus views frame. A target registers itself while enabled, says how far a point is
// from it, whether some camera sees it, and where a camera must stand to frame it at a given
// magnification. The supports on the same object say which focus views it offers and tune
// them; a target without any is never registered.

#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace Zuq::Engine {
class Camera;
class MeshFilter;
class Renderer;
class World;
}  // namespace Zuq::Engine

namespace Scenes::Camera::Focus {

class FocusTargetFrontViewSupport : public Zuq::Engine::Component {
 public:
  float magnification = 1;

  float Magnification() const { return magnification; }
};

class FocusTargetFixedBirdsEyeSupport : public Zuq::Engine::Component {
 public:
  // Degrees: x about the target's up axis, then y about its right axis.
  Zuq::Engine::Vec2 angle{0, 10};
  float magnification = 0.6f;

  Zuq::Engine::Vec2 Angle() const { return angle; }
  float Magnification() const { return magnification; }
};

class FocusTargetBirdsEyeSupport : public Zuq::Engine::Component {
 public:
  enum class ModeEnum : int { Random = 0, Ordered = 1 };
  enum class DirectionOfMovement : int {
    Approach = 0,
    Depart = 1,
    SlideLeft = 2,
    SlideRight = 3,
    Rise = 4,
    Fall = 5
  };

  ModeEnum mode = ModeEnum::Random;
  std::vector<float> horizontalAngles{-30, -10, 0, 10, 30};
  std::vector<float> verticalAngles{-10, 0, 10, 30};
  std::vector<float> magnifications{0.7f, 0.5f, 0.3f};
  float moveSpeed = 0.4f;   // units per second
  float rotateSpeed = 2;    // degrees per second
  float switchingSpan = 3;  // seconds
  std::vector<DirectionOfMovement> directionOfMovements{
      DirectionOfMovement::Approach,   DirectionOfMovement::Depart, DirectionOfMovement::SlideLeft,
      DirectionOfMovement::SlideRight, DirectionOfMovement::Rise,   DirectionOfMovement::Fall};

  ModeEnum Mode() const { return mode; }
  const std::vector<float>& HorizontalAngles() const { return horizontalAngles; }
  const std::vector<float>& VerticalAngles() const { return verticalAngles; }
  const std::vector<float>& Magnifications() const { return magnifications; }
  float MoveSpeed() const { return moveSpeed; }
  float RotateSpeed() const { return rotateSpeed; }
  float SwitchingSpan() const { return switchingSpan; }
  const std::vector<DirectionOfMovement>& DirectionOfMovements() const {
    return directionOfMovements;
  }
  // Every list holds something, so the tour has something to draw from.
  bool IsUsable() const;
};

class FocusTarget : public Zuq::Engine::Component {
 public:
  virtual bool IsVisible() const = 0;
  virtual float DistanceFrom(Zuq::Engine::Vec3 position) const = 0;
  // Where `camera` stands to frame the target at `magnification` (0.5 stands twice as far).
  virtual Zuq::Engine::Vec3 WatchingCameraPosition(const Zuq::Engine::Camera& camera,
                                                   float magnification) const = 0;

  // The registered targets of the world (the current world's for the form without one), in
  // order of registration.
  static std::vector<FocusTarget*> FocusTargets();
  static std::vector<FocusTarget*> FocusTargets(Zuq::Engine::World& world);
  // The registered target nearest to `position`, strictly closer than `distanceMax`; with
  // `isVisibleOnly` only those some camera sees, and with `forward` only those whose own forward
  // does not point against it. The first registered wins a tie; none when there is none.
  static FocusTarget* GetNearest(Zuq::Engine::Vec3 position, float distanceMax, bool isVisibleOnly,
                                 std::optional<Zuq::Engine::Vec3> forward = std::nullopt);
  static FocusTarget* GetNearest(Zuq::Engine::World& world, Zuq::Engine::Vec3 position,
                                 float distanceMax, bool isVisibleOnly,
                                 std::optional<Zuq::Engine::Vec3> forward = std::nullopt);

  // The supports found on this object when it woke, or none.
  FocusTargetFrontViewSupport* FrontViewSupport() const { return frontViewSupport_.Get(); }
  FocusTargetBirdsEyeSupport* BirdsEyeSupport() const { return birdsEyeSupport_.Get(); }
  FocusTargetFixedBirdsEyeSupport* FixedBirdsEyeSupport() const {
    return fixedBirdsEyeSupport_.Get();
  }

 protected:
  void OnWake() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Zuq::Engine::Ref<FocusTargetFrontViewSupport> frontViewSupport_;
  Zuq::Engine::Ref<FocusTargetBirdsEyeSupport> birdsEyeSupport_;
  Zuq::Engine::Ref<FocusTargetFixedBirdsEyeSupport> fixedBirdsEyeSupport_;
};

// A flat quad: its mesh's vertices 2 and 3 are the ends of one edge (the top edge of the usual
// layout), its local -z the side it shows.
class FocusTargetQuad : public FocusTarget {
 public:
  // The quad's renderer is visible to some camera.
  bool IsVisible() const override;
  // The distance to the edge between vertices 2 and 3 in world space; infinite without a mesh
  // of four vertices.
  float DistanceFrom(Zuq::Engine::Vec3 position) const override;
  // On the quad's local -z axis, where the quad just fills the camera's view (fitted by its
  // width when it is wider than the camera's aspect, else by its height), divided by the
  // magnification. A magnification that is not above 0, or a quad scaled to nothing, has no
  // such place: the camera's own position, with an error logged.
  Zuq::Engine::Vec3 WatchingCameraPosition(const Zuq::Engine::Camera& camera,
                                           float magnification) const override;

 protected:
  void OnWake() override;

 private:
  Zuq::Engine::Ref<Zuq::Engine::MeshFilter> meshFilter_;
  Zuq::Engine::Ref<Zuq::Engine::Renderer> meshRenderer_;
};

}  // namespace Scenes::Camera::Focus
