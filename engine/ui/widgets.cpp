/*
 * Computes where UI objects lie and whether they react to use. Rectangles, interactability and the
 * owning canvas are found by walking up the parents on each call, with nothing cached, so a change
 * to an ancestor shows at once. Navigation combines all three to choose a neighbour, and buttons
 * and toggles check interactability before they act on a press or click. A toggle and its group
 * refer to each other, and SetGroup changes both sides together.
 */
#include <algorithm>
#include <limits>

#include "comm/text.h"
#include "engine/animation/animator.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace Zuq::Engine {

namespace {

Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

Vec2 Mul(Vec2 a, Vec2 b) {
  return {a.x * b.x, a.y * b.y};
}

// Starts above the object and passes over ancestors without a RectTransform, so a plain object in
// between does not break the layout chain.
const RectTransform* ParentRect(const SceneObject& object) {
  for (Transform* t = object.transform().Parent(); t; t = t->Parent()) {
    if (auto* r = t->sceneObject().GetComponent<RectTransform>()) return r;
  }
  return nullptr;
}

}  // namespace

Rect RectTransform::WorldRect() const {
  const RectTransform* parentRect = ParentRect(sceneObject());
  return RectIn(parentRect ? parentRect->WorldRect() : Rect{});
}

Rect RectTransform::RectIn(const Rect& parent) const {
  // On one axis, with a parent from 0 to 1000, anchors 0.5 and 1, sizeDelta -40, pivot 0.5 and no
  // offset: the anchors give 500 to 1000, the size is 500 - 40 = 460, the pivot sits at 750, and
  // the result is 520 to 980.
  Vec2 anchorLow = Lerp(parent.min, parent.max, anchorMin);
  Vec2 anchorHigh = Lerp(parent.min, parent.max, anchorMax);
  Vec2 size = anchorHigh - anchorLow + sizeDelta;
  Vec2 pivotAt = Lerp(anchorLow, anchorHigh, pivot) + anchoredPosition;
  Vec2 min = pivotAt - Mul(size, pivot);
  return {min, min + size};
}

std::array<Vec2, 4> RectTransform::WorldCorners() const {
  Rect r = WorldRect();
  return {r.min, Vec2{r.min.x, r.max.y}, r.max, Vec2{r.max.x, r.min.y}};
}

// The object's own groups count first, then those above. ignoreParentGroups ends the walk, but
// only after that group itself has allowed interaction; a disabled group neither forbids nor ends
// it.
bool CanvasGroup::GroupsAllowInteraction(const SceneObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->Parent()) {
    for (CanvasGroup* g : t->sceneObject().GetComponents<CanvasGroup>()) {
      if (!g->IsActiveAndEnabled()) continue;
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

Canvas* Canvas::Nearest(const SceneObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->Parent()) {
    if (auto* c = t->sceneObject().GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return c;
  }
  return nullptr;
}

bool Selectable::IsInteractable() const {
  return interactable && CanvasGroup::GroupsAllowInteraction(sceneObject());
}

Selectable* Selectable::FindSelectable(Vec2 direction) const {
  NavigationMode mode = navigation.mode;
  bool horizontal = direction.y == 0;
  if (mode == NavigationMode::None || (mode == NavigationMode::Horizontal && !horizontal) ||
      (mode == NavigationMode::Vertical && horizontal)) {
    return nullptr;
  }
  const auto* ownRect = GetComponent<RectTransform>();
  Canvas* canvas = Canvas::Nearest(sceneObject());
  if (!ownRect || !canvas) return nullptr;
  Vec2 from = ownRect->WorldRect().Center();
  Selectable* best = nullptr;
  float bestScore = -std::numeric_limits<float>::infinity();
  for (Selectable* s : canvas->sceneObject().GetComponentsInChildren<Selectable>()) {
    if (s == this || !s->IsActiveAndEnabled() || !s->IsInteractable()) continue;
    // The subtree can hold nested canvases, whose widgets are not neighbours of this one.
    if (Canvas::Nearest(s->sceneObject()) != canvas) continue;
    const auto* rect = s->GetComponent<RectTransform>();
    if (!rect) continue;
    Vec2 d = rect->WorldRect().Center() - from;
    float dot = Vec2::Dot(direction, d);
    // Also drops a candidate whose centre equals this one's, where the division below would be 0 /
    // 0.
    if (dot <= 0) continue;
    float score = dot / d.SqrMagnitude();
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

void Selectable::PlayPressedTransition() {
  if (auto* animator = GetComponent<Animator>())
    animator->SetTrigger(animationTriggers.pressedTrigger);
}

void Button::Press() {
  if (IsActiveAndEnabled() && IsInteractable()) onClick.Raise();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  // The flag is stored before the others are switched off. Switching C on while A is on raises A's
  // change to false first, then C's to true; the nested call has `on` false and so does not go
  // through the group again.
  isOn_ = on;
  if (ToggleGroup* group = Group(); on && group) {
    for (Toggle* other : group->Toggles()) {
      if (other != this) other->SetIsOn(false);
    }
  }
  onValueChanged.Raise(on);
}

void Toggle::OnPointerClick() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  ToggleGroup* group = Group();
  // A click may not switch off the toggle that is on in such a group; SetIsOn called from code is
  // not held to that.
  if (isOn_ && group && !group->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = Group()) {
    // Dead references go out along with this toggle's own, and joining the same group again moves
    // it to the end without a duplicate.
    std::erase_if(old->toggles_, [this](const Ref<Toggle>& t) { return t.Get() == this || !t; });
  }
  group_ = group;
  if (group) group->toggles_.emplace_back(this);
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  for (const auto& t : toggles_) {
    if (Toggle* toggle = t.Get()) out.push_back(toggle);
  }
  return out;
}

}  // namespace Zuq::Engine

namespace Zuq::Engine {

Rect RectMask2D::ClipRect() const {
  const auto* rect = GetComponent<RectTransform>();
  return rect ? rect->WorldRect() : Rect{};
}

namespace {

// Wide characters of the fixed-pitch model: Hangul Jamo, CJK and kana, Hangul syllables,
// compatibility ideographs and the full-width forms.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

float Text::PreferredWidth() const {
  float widest = 0, line = 0;
  for (std::size_t i = 0; i < text_.size();) {
    const char32_t c = Comm::ExtensionMethods::NextCodePoint(text_, i);
    if (c == U'\n') {
      line = 0;
      continue;
    }
    line += IsWide(c) ? fontSize : fontSize / 2;
    widest = std::max(widest, line);
  }
  return widest;
}

float Text::PreferredHeight() const {
  if (text_.empty()) return 0;
  // A break at the end opens one more line, so one character and a break are two lines high.
  const auto lines = 1 + std::count(text_.begin(), text_.end(), '\n');
  return static_cast<float>(lines) * fontSize;
}

}  // namespace Zuq::Engine
