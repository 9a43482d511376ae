/*
 * Converts between where the content sits and a normalized position on each axis, where axis 0 is
 * x and 1 is y. The setters check their input, shift the content through Move and then report; the
 * late frame step makes the same report for moves made elsewhere. reported_ keeps the last known
 * position, so one change is not raised twice.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/scene_object.h"

namespace Zuq::Engine {

namespace {

float& Axis(Vec2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float Axis(const Vec2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

void RequireFinite(float value) {
  if (!std::isfinite(value)) {
    throw std::invalid_argument("a scroll position must be a finite number");
  }
}

}  // namespace

RectTransform* ScrollRect::ViewRectTransform() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

Rect ScrollRect::ContentBounds() const {
  const RectTransform* c = content.Get();
  return c ? c->WorldRect() : Rect{};
}

Rect ScrollRect::ViewBounds() const {
  const RectTransform* v = ViewRectTransform();
  return v ? v->WorldRect() : Rect{};
}

float ScrollRect::Normalized(int axis) const {
  if (!content || !ViewRectTransform()) return 0;
  Rect c = ContentBounds();
  Rect v = ViewBounds();
  float hidden = Axis(c.Size(), axis) - Axis(v.Size(), axis);
  float travelled = Axis(v.min, axis) - Axis(c.min, axis);
  // Handles content that fits the view, and keeps zero out of the division below.
  if (hidden <= 0) return travelled > 0 ? 1.0f : 0.0f;
  return travelled / hidden;
}

void ScrollRect::Move(int axis, float value) {
  RectTransform* c = content.Get();
  if (!c || !ViewRectTransform()) return;
  Rect cb = ContentBounds();
  Rect vb = ViewBounds();
  float hidden = std::max(Axis(cb.Size(), axis) - Axis(vb.Size(), axis), 0.0f);
  // With 1,000 pixels hidden and the view starting at 0, a value of 0.25 puts the content's start
  // at -250.
  float wantedMin = Axis(vb.min, axis) - value * hidden;
  Axis(c->anchoredPosition, axis) += wantedMin - Axis(cb.min, axis);
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  // Both numbers are checked before either axis moves, so a refused position leaves the content in
  // place.
  RequireFinite(position.x);
  RequireFinite(position.y);
  Move(0, position.x);
  Move(1, position.y);
  ReportIfChanged();
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  RequireFinite(value);
  Move(0, value);
  ReportIfChanged();
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  RequireFinite(value);
  Move(1, value);
  ReportIfChanged();
}

void ScrollRect::OnEnabled() {
  reported_ = NormalizedPosition();
}

void ScrollRect::OnLateFrame() {
  ReportIfChanged();
}

void ScrollRect::ReportIfChanged() {
  Vec2 now = NormalizedPosition();
  if (now == reported_) return;
  // Stored before raising, so a listener that sets the same position again causes no second event.
  reported_ = now;
  onValueChanged.Raise(now);
}

}  // namespace Zuq::Engine
