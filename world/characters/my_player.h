#pragma once

// The local player's character. Each frame it turns control input into a movement request for
// its physical body (walking relative to the camera, jumping, levitating by a long press,
// rising, sinking and dropping by a double press), then writes the position, facing and movement
// state into the network client's own player, from which the position timer sends a record
// every 200 ms. During a jump the record keeps the take-off point and direction, and peers
// replay the jump themselves; a fall from a ledge streams the live position as Diving.
//
// It also keeps the own appearance record and profile card in step with the server, and carries
// the equipment version (byte 0 of the extra data) that tells other clients to fetch the
// appearance again.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "client/network_player.h"
#include "engine/event.h"
#include "engine/physics/character_controller.h"
#include "engine/routine.h"
#include "foundation/core/local_player_marker.h"
#include "foundation/core/scene_hooks.h"
#include "foundation/input/control_input_manager.h"
#include "protocol/api/records.h"
#include "world/characters/base_player.h"
#include "world/characters/in_game_character.h"

namespace Zuq::Engine {
class Camera;
}

namespace Scenes::Character {

class MyPlayer : public BasePlayer,
                 public Util::ILocalPlayerMarker,
                 public Util::ILocalPlayerName,
                 public Zuq::Engine::IControllerColliderHitListener {
 public:
  using GroundingState = Common::InGameCharacter::GroundingState;
  using ProfileCard = Zuqg::Protocol::Api::ProfileCard;

  enum class ControlState { Normal = 0, Hold = 1, Falling = 2 };

  struct JumpContext {
    NetworkPlayerState PlayerState = NetworkPlayerState::Diving;
    Zuq::Engine::Vec3 TakeoffPosition{};
    std::int16_t TakeoffDirection = 0;
  };

  // The movement constants remote players replay with.
  struct Tunables {
    float forwardSpeedOnGround = 7;
    float forwardSpeedInLevitation = 9;
    float jumpSpeed = 7;
    float gravityAcceleration = 15;
  };

  // Scene values.
  float forwardSpeedOnGround = 7;
  float forwardSpeedInLevitation = 9;
  float jumpSpeed = 7;
  float gravityAcceleration = 15;
  float longPressTimeToLevitateInSeconds = 0.3f;
  // The network state written each frame; when none at the first frame, the connection's client's
  // own player is taken.
  std::shared_ptr<ZuqgNetworkClient::NetworkPlayer> networkPlayer;

  // The local player of the world (the current world's for the forms without one), or none.
  static MyPlayer* Current();
  static MyPlayer* Current(Zuq::Engine::World& world);
  static bool IsCurrentReady();
  static bool IsCurrentReady(Zuq::Engine::World& world);
  static void SetCurrentUnready();
  // Current's constants, or the defaults without a local player.
  static Tunables CurrentTunables(Zuq::Engine::World& world);

  float ForwardSpeedOnGround() const { return forwardSpeedOnGround; }
  float ForwardSpeedInLevitation() const { return forwardSpeedInLevitation; }
  float JumpSpeed() const { return jumpSpeed; }
  float GravityAcceleration() const { return gravityAcceleration; }

  // Whether the avatar's skin is shown (the cameras hide it when they come too close).
  bool IsVisible() const { return isVisible_; }
  void IsVisible(bool visible);

  const std::shared_ptr<const ProfileCard>& GetProfileCard() const { return profileCard_; }
  void SetProfileCard(std::shared_ptr<const ProfileCard> card) { profileCard_ = std::move(card); }

  Common::InGameCharacterPhysical* Body() const { return body_; }
  ControlState GetControlState() const { return controlState_; }
  std::uint8_t SequenceIndex() const { return sequenceIndex_; }
  std::uint8_t EquipmentVersion() const { return exParam_[0]; }
  // The network player written to: the scene value, else the connection's client's.
  ZuqgNetworkClient::NetworkPlayer* Player() const;

  void EnsureGrounded();
  void Transport(Zuq::Engine::Vec3 position, Zuq::Engine::Vec3 forward);

  // Shows the name on the caption, then uploads a copy of the own record with that display name
  // (kept as BasicInformation). Without a record or a client nothing is sent.
  void UpdateDisplayName(std::string_view displayName) override;
  // Rebuilds the avatar with a differing record, uploads it and, after the reply whatever it
  // says, steps the equipment version.
  Zuq::Engine::Routine UpdateEquipment(Common::AvatarEquipments equipments);
  // Uploads a card unless it is the very record already held; nothing without a client.
  Zuq::Engine::Routine UpdateProfileCardRoutine(std::shared_ptr<const ProfileCard> profileCard);
  // Adds the bits to the own badge mask through the connection and waits for the server's
  // answer. Without a connection manager it warns and sends nothing.
  Zuq::Engine::Routine UpdateBadgesBitMask(std::int32_t badgesBitMask);
  // Takes the record, shows its name, and runs UpdateEquipment with its equipments.
  Zuq::Engine::Routine ApplyBasicInformation(BasicInformation2 basicInformation);
  void ApplyProfileCard(std::shared_ptr<const ProfileCard> profileCard) {
    profileCard_ = std::move(profileCard);
  }

  Zuq::Engine::Event<GroundingState>::Token AddStateChangeHandler(
      std::function<void(GroundingState)> listener) {
    return onStateChanged_.Add(std::move(listener));
  }
  void RemoveStateChangeHandler(Zuq::Engine::Event<GroundingState>::Token token) {
    onStateChanged_.Remove(token);
  }

  void OnControllerColliderHit(const Zuq::Engine::ControllerColliderHit& hit) override;

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  struct CurrentSlot {
    Zuq::Engine::Ref<MyPlayer> current;
    bool isCurrentReady = false;
  };

  const Util::ControlInputProxy* Proxy();
  Zuq::Engine::Vec3 InputVelocity(const Util::ControlInputProxy* proxy);
  void WriteNetworkState();
  ZuqgNetworkClient::NetworkClient* Client() const;

  Common::InGameCharacterPhysical* body_ = nullptr;
  Zuq::Engine::Ref<Zuq::Engine::Camera> camera_;
  Zuq::Engine::Ref<Util::ControlInputManager> input_;
  Zuq::Engine::Ref<Zuq::Engine::Component> client_;  // the client whose player is taken
  std::uint8_t sequenceIndex_ = 0;
  JumpContext jumpContext_;
  ControlState controlState_ = ControlState::Normal;
  GroundingState previousState_ = GroundingState::OnGround;
  Zuq::Engine::Event<GroundingState> onStateChanged_;
  std::array<std::uint8_t, 10> exParam_{};
  std::shared_ptr<const ProfileCard> profileCard_;
  bool isVisible_ = true;
};

}  // namespace Scenes::Character
