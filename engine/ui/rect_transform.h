#pragma once

// The UI as data, in screen pixels with y up: rectangles, canvases, groups and the graphics
// that pointers hit. Nothing is drawn; layers above arrange widgets and read them back.

#include <array>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace Zuq::Engine {

class Camera;
class Texture;

struct Rect {
  Vec2 min{}, max{};

  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Edges count as inside.
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

// A rectangle placed inside the rectangle of the nearest ancestor that has one (an object
// without one places its rectangle from the screen origin). The anchors pick a point or a span of
// the parent's rectangle in fractions; `sizeDelta` is added to the anchors' span; the pivot,
// in fractions of this rectangle, sits at `anchoredPosition` from the anchors' reference point.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{};
  Vec2 pivot{0.5f, 0.5f};

  // The rectangle in screen pixels.
  Rect WorldRect() const;
  // The rectangle this one has inside a parent rectangle of `parent` (screen pixels).
  Rect RectIn(const Rect& parent) const;
  // Bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> WorldCorners() const;
  Vec2 Size() const { return WorldRect().Size(); }
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

// The root of a drawn UI tree. Higher sorting orders are drawn over, and hit before, lower ones.
// An overlay canvas is drawn straight onto the screen; a camera canvas is drawn by its camera,
// whose pixels (engine/render/camera.h) are the canvas's pixels.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;  // read in camera mode

  // The camera that draws it: `worldCamera` in camera mode; none in overlay mode, and in camera
  // mode without a camera, which draws it as an overlay.
  Camera* RenderCamera() const {
    return renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
  }

  // The nearest active, enabled canvas on `object` or above it, or none.
  static Canvas* Nearest(const SceneObject& object);
};

// Fades and locks a subtree: nothing under a non-interactable group can be used, unless a
// group between them ignores its parents.
class CanvasGroup : public Component {
 public:
  bool interactable = true;
  float alpha = 1;
  bool ignoreParentGroups = false;

  // Whether every active group from `object` up to the nearest ignoring one allows interaction.
  static bool GroupsAllowInteraction(const SceneObject& object);
};

// A colour with straight alpha, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// Something drawn on a canvas; a raycast target can be hit by pointers. Its colour's alpha is how
// opaque it is drawn.
class Graphic : public Component {
 public:
  bool raycastTarget = true;
  Color color;

  Canvas* OwningCanvas() const { return Canvas::Nearest(sceneObject()); }
};

class Image : public Graphic {
 public:
  std::string sprite;  // the sprite's catalogue name; empty draws a plain rectangle
  // A picture shown in place of the sprite while set.
  std::shared_ptr<const Texture> picture;

  // Asks for the image to be drawn again (after a change the renderer cannot see by itself);
  // counted, so a reader can tell how many redraws were asked for.
  void MarkForRedraw() { ++redrawMarks_; }
  int RedrawMarks() const { return redrawMarks_; }

 private:
  int redrawMarks_ = 0;
};

// Clips what is drawn under it to the rectangle of its object.
class RectMask2D : public Component {
 public:
  // The clipping rectangle in screen pixels; empty when the object has no RectTransform.
  Rect ClipRect() const;
};

}  // namespace Zuq::Engine
