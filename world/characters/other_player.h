#pragma once

// Another user's character. It turns the stream of reported positions, user states and
// directions into smooth movement of a passive body: it follows each reported position at the
// speed that covers the distance in the time since the previous report, teleports when that
// speed is implausible, and replays jumps from their take-off point with the local player's
// constants. It fetches the user's appearance, and again whenever the equipment version changes.
//
// It keeps the user id and a handle on the network client, never the view itself: the client
// frees a view right after deactivating it. The view's handlers hold only a weak handle on the
// player, and a destroyed player gives a still living view its default handlers back.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "client/network_player.h"
#include "engine/math.h"
#include "engine/object.h"
#include "world/characters/base_player.h"
#include "world/characters/in_game_character.h"

namespace ZuqgNetworkClient {
class NetworkClient;
}

namespace Scenes::Character {

class OtherPlayer : public BasePlayer {
 public:
  using GroundingState = Common::InGameCharacter::GroundingState;

  // Movement actions: one is running, the latest report's waits to take over.
  struct DoNothing {};
  // Dash (OnGround), Levitate (Levitating) and Dive (Jumping) follow a reported position.
  struct Follow {
    Zuq::Engine::Vec3 destination;
    Zuq::Engine::Vec3 forward;
    float speed = 0;
    GroundingState groundingState = GroundingState::OnGround;
    bool isTooFar = false;
  };
  struct Jump {
    static constexpr float TimeBeforeTakeOffMax = 0.3f;
    // Airborne this long, a jump yields to the next report (over missing ground it would fall
    // for ever).
    static constexpr float AirborneTimeMax = 3.0f;
    Zuq::Engine::Vec3 takeoffPosition;
    Zuq::Engine::Vec3 initialVelocityOfJump;
    bool alreadyTookOff = false;
    Zuq::Engine::Vec3 velocity;
    Zuq::Engine::Vec3 forward;
    float timeBeforeTakeOff = 0;
    float airborneTime = 0;

    static Jump From(Zuq::Engine::Vec3 takeoff, Zuq::Engine::Vec3 initialVelocity) {
      Jump jump;
      jump.takeoffPosition = takeoff;
      jump.initialVelocityOfJump = initialVelocity;
      return jump;
    }
  };
  struct PlayerAction {
    std::uint8_t SequenceIndex = 0;
    std::variant<DoNothing, Follow, Jump> kind;
  };

  // Places the character at the view, binds it and takes over the view's handlers; then the
  // appearance fetch starts.
  void AttachNetworkView(ZuqgNetworkClient::NetworkView& networkView);
  // Opens the user's card through the presenter (not for race XAN), with the follow buttons
  // unless the user is a guest.
  void ShowProfileCard();

  GroundingState GetGroundingState() const;
  void SetGroundingState(GroundingState state);

  std::int64_t UserId() const { return userId_; }
  const PlayerAction& CurrentAction() const { return currentAction_; }
  // How many jumps were started (diagnostics and tests).
  int JumpsStarted() const { return jumpsStarted_; }

  // The shared deactivation handler: destroys the view's scene object.
  static void DestroyCharacterOf(ZuqgNetworkClient::NetworkView& view);

 protected:
  void OnWake() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void OnReport(ZuqgNetworkClient::NetworkView& view);
  PlayerAction MakeFollow(std::uint8_t seq, Zuq::Engine::Vec3 destination,
                          Zuq::Engine::Vec3 forward, GroundingState state) const;
  bool CanBeInterruptedBy(const PlayerAction& next) const;
  void Start(PlayerAction& action);
  void Update(PlayerAction& action, float deltaTime);
  void Update(Follow& follow, float deltaTime);
  void Update(Jump& jump, float deltaTime);
  void RequestAppearance();
  Zuq::Engine::Routine FetchAppearance();

  Common::InGameCharacterPassive* body_ = nullptr;
  std::int64_t userId_ = 0;
  Zuq::Engine::Ref<Zuq::Engine::Component> client_;
  PlayerAction currentAction_;
  std::optional<PlayerAction> nextAction_;
  float delay_ = 0;
  std::vector<std::uint8_t> exParams_;
  bool fetchRunning_ = false;
  bool refetchWanted_ = false;
  int jumpsStarted_ = 0;
};

}  // namespace Scenes::Character
