#pragma once

// The caption above a character's head: its display name in plain text (never markup), drawn in
// the administrator colour for administrators, turned to face the orbit camera and shrunk when
// the camera is closer than its preferred distance. Its box collider is the tap area, sized to
// the text; a tap raises onClickAction (bound in the character's template: a profile card).

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/render/text_mesh.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"

namespace Scenes::Character::Common {

class OverheadCaption;

// The orbit camera as captions see it: the camera controller implements it.
class ICaptionCamera {
 public:
  virtual ~ICaptionCamera() = default;
  virtual const Zuq::Engine::Transform& CameraTransform() const = 0;
  virtual float PreferableDistance() const = 0;
};

class OverheadCaptionColorSetBase {
 public:
  virtual ~OverheadCaptionColorSetBase() = default;
  Zuq::Engine::Color normal;
  Zuq::Engine::Color administrator;
  Zuq::Engine::Color GetColorOf(const OverheadCaption& caption) const;
};

// The creatable kind of colour set.
class OverheadCaptionColorSet final : public OverheadCaptionColorSetBase {};

class OverheadCaption : public Zuq::Engine::Component {
 public:
  using ColorSet = OverheadCaptionColorSetBase;

  std::shared_ptr<const ColorSet> colorSet;
  Zuq::Engine::Event<> onClickAction;

  const std::string& Text() const { return message_; }
  // Shows the text and sizes the tap area to it: (preferred width, preferred height, 0).
  void Text(std::string text);
  bool IsAdministrator() const { return isAdministrator_; }
  void IsAdministrator(bool value);

  // The pointer's click on the caption's collider.
  void OnPointerClick() { onClickAction.Raise(); }

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnLateFrame() override;

 private:
  void ApplyColor();

  Zuq::Engine::Ref<Zuq::Engine::TextMesh> text_;
  Zuq::Engine::Ref<Zuq::Engine::BoxCollider> collider_;
  ICaptionCamera* camera_ = nullptr;
  Zuq::Engine::Ref<Zuq::Engine::Component> cameraComponent_;
  std::string message_;
  bool isAdministrator_ = false;
};

}  // namespace Scenes::Character::Common
