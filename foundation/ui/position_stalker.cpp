/*
 * Keeps UI elements at the screen position of objects in the scene. Each frame the base class
 * finds the target and the main camera, decides whether the UI object shows, and hands the
 * target's position to the virtual Place, where the overlay and camera forms differ. Both forms
 * end in PlaceRectangle, which shifts the element's rectangle by the distance its pivot still has
 * to go. The target and camera are held as references that are looked up again each frame, so a
 * frame that lacks one of them changes nothing.
 */
#include "foundation/ui/position_stalker.h"

#include <stdexcept>
#include <string>

#include "engine/assets/asset_catalog.h"
#include "engine/render/camera.h"
#include "engine/world.h"

namespace Util {

using Zuq::Engine::Camera;
using Zuq::Engine::Vec2;
using Zuq::Engine::Vec3;

namespace {

Vec2 PivotPoint(const Zuq::Engine::RectTransform& rect) {
  // The pivot is a fraction of the size, so a rectangle from x 100 to 300 with pivot.x 0.25 gives
  // 100 + 200 * 0.25 = 150.
  Zuq::Engine::Rect r = rect.WorldRect();
  return {r.min.x + r.Size().x * rect.pivot.x, r.min.y + r.Size().y * rect.pivot.y};
}

}  // namespace

// ---------------------------------------------------------------- PositionStalker

PositionStalker& PositionStalker::Instantiate(const PositionStalker& templateStalker,
                                              Zuq::Engine::Canvas& canvas,
                                              Zuq::Engine::Transform* target) {
  auto& world = canvas.world();
  Zuq::Engine::SceneObject& copy = Zuq::Engine::AssetCatalog::Of(world).Instantiate(
      templateStalker.sceneObject(), &canvas.transform());
  auto* stalker = copy.GetComponent<PositionStalker>();
  if (!stalker) {
    // The copy is already live under the canvas at this point, so it has to be destroyed before
    // the throw or it would stay in the scene.
    world.Destroy(copy);
    throw std::invalid_argument("the stalker template \"" + templateStalker.Name() +
                                "\" carries no stalker on its root");
  }
  // Set after the copy has woken, because OnWake sets the enabled state from the target held at
  // that time; this call then settles it for the new target.
  stalker->SetTargetTransform(target);
  return *stalker;
}

Zuq::Engine::Transform* PositionStalker::TargetTransform() const {
  Zuq::Engine::SceneObject* target = target_.Get();
  return target ? &target->transform() : nullptr;
}

void PositionStalker::SetTargetTransform(Zuq::Engine::Transform* target) {
  target_ = target ? &target->sceneObject() : nullptr;
  SetEnabled(target != nullptr);
}

void PositionStalker::OnWake() {
  SetEnabled(target_ != nullptr);
  mainCamera_ = Camera::Main(world());
}

void PositionStalker::OnFrame() {
  Zuq::Engine::Transform* target = TargetTransform();
  Zuq::Engine::SceneObject* ui = uiObject.Get();
  if (!target || !ui) return;
  if (!mainCamera_) mainCamera_ = Camera::Main(world());  // a camera made after the stalker
  Camera* camera = mainCamera_.Get();
  if (!camera) return;
  Vec3 position = target->Position();
  Zuq::Engine::Transform& eye = camera->transform();
  bool inFront = Vec3::Dot(eye.Forward(), position - eye.Position()) >= 0;
  ui->SetActive(inFront);
  if (inFront) Place(*camera, position);
}

void PositionStalker::PlaceRectangle(Vec2 point) {
  if (auto* rect = GetComponent<Zuq::Engine::RectTransform>()) {
    // Moves by a difference, so the anchoring stays as it is: with the pivot at x 280, the point
    // at 300 and anchoredPosition.x at 50, the new value is 70.
    rect->anchoredPosition = rect->anchoredPosition + (point - PivotPoint(*rect));
  }
}

void PositionStalkerScreenSpaceOverlay::Place(Camera& mainCamera, Vec3 target) {
  Vec3 screen = mainCamera.WorldToScreenPoint(target);
  transform().SetPosition({screen.x, screen.y, 0});
  PlaceRectangle({screen.x, screen.y});
}

void PositionStalkerScreenSpaceCamera::OnWake() {
  // The base step must still run: it sets the enabled state and looks up the main camera.
  PositionStalker::OnWake();
  canvas_ = Zuq::Engine::Canvas::Nearest(sceneObject());
}

void PositionStalkerScreenSpaceCamera::Place(Camera& mainCamera, Vec3 target) {
  Zuq::Engine::Canvas* canvas = canvas_.Get();
  auto* canvasRect = canvas ? canvas->GetComponent<Zuq::Engine::RectTransform>() : nullptr;
  if (!canvasRect) return;
  Vec3 screen = mainCamera.WorldToScreenPoint(target);
  Vec2 local;
  if (!Zuq::Engine::ScreenPointToLocalPointInRectangle(*canvasRect, {screen.x, screen.y},
                                                       canvas->RenderCamera(), local)) {
    return;
  }
  // `local` is relative to the canvas's pivot. For an 800 by 600 canvas starting at (0, 0) with a
  // centred pivot, a local (100, -50) becomes (500, 250).
  Vec2 point = PivotPoint(*canvasRect) + local;  // computed before the own rectangle moves
  transform().localPosition = {local.x, local.y, 0};
  PlaceRectangle(point);
}

// ---------------------------------------------------------------- PositionSlider

void PositionSlider::OffsetYChangeHandler(float offsetY) {
  // Reports are totals, not steps: 10 followed by 25 moves the element by 10 and then by 15, and a
  // repeated 25 moves it by 0.
  float delta = offsetY - offsetY_;
  transform().SetPosition(transform().Position() + Vec3{0, delta, 0});
  if (auto* rect = GetComponent<Zuq::Engine::RectTransform>()) rect->anchoredPosition.y += delta;
  offsetY_ = offsetY;
}

// ---------------------------------------------------------------- DynamicCanvas

Zuq::Engine::Canvas* DynamicCanvas::CurrentCanvas() {
  DynamicCanvas* current = Current();
  return current ? current->canvas_.Get() : nullptr;
}

void DynamicCanvas::OnWake() {
  ExclusiveComponent<DynamicCanvas>::OnWake();
  canvas_ = GetComponent<Zuq::Engine::Canvas>();
}

}  // namespace Util
