#pragma once

// Non-player characters: CustomNonPlayerCharacter wears an equipment record set in the scene or
// by an area director, and opens its profile card from the server (by user id) or from its own
// card data. NPCPatrolWaypoints walks a physical body along a chain of waypoints, playing emotes
// at some and stopping or vanishing at the end; WalkingNPCGenerator releases such walkers one
// after another. Waypoint is the marker they walk to.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_object.h"
#include "world/characters/avatar_equipments.h"
#include "world/characters/in_game_character.h"
#include "world/characters/profile_card_data.h"

namespace Scenes::Character::Common {

class AvatarCustomizer;

// A point of a walkers' chain (and a field marker elsewhere). Before its first frame a renderer on
// its object is shown only when isVisible.
class Waypoint : public Zuq::Engine::Component {
 public:
  bool enableEmotion = false;
  Emotion emotion = Emotion::Wave;
  float range = 0.5f;  // the arrival distance
  bool isVisible = false;
  bool isEndPoint = false;
  bool isDead = false;
  bool matchDirection = false;

 protected:
  void OnFirstFrame() override;
};

class CustomNonPlayerCharacter : public Zuq::Engine::Component {
 public:
  // Scene values; the customiser on this object when none is set.
  AvatarCustomizer* avatarCustomizer = nullptr;
  Common::AvatarEquipments initialAvatarEquipments;
  bool constructAvatarOnStart = true;

  // The customiser's copy, or none.
  std::optional<Common::AvatarEquipments> AvatarEquipments() const;
  void AvatarEquipments(const Common::AvatarEquipments& equipments);

  // Keep the name and the card data (the user id stays); or the name and the user id (the data
  // stays).
  void SetProfileCard(std::string name, ProfileCardData profileCardData);
  void SetProfileCard(std::string name, std::int64_t userId);
  // A user id other than 0 opens the server's card; else card data opens the local one; else
  // nothing. The character's template binds it to its caption's click.
  void ShowProfileCard();

  InGameCharacter* Body() const { return inGameCharacter_; }
  std::int64_t UserId() const { return userId_; }

 protected:
  void OnWake() override;
  void OnFirstFrame() override;

 private:
  AvatarCustomizer* Customizer() const;

  InGameCharacter* inGameCharacter_ = nullptr;
  std::optional<ProfileCardData> profileCardData_;
  std::string name_;
  std::int64_t userId_ = 0;
};

class NPCPatrolWaypoints : public Zuq::Engine::Component {
 public:
  enum class NPCPatrolState { Moving = 0, Emoting = 1, Stop = 2 };
  static constexpr float kWalkingSpeed = 1.1f;

  std::vector<Zuq::Engine::Ref<Waypoint>> waypoints;
  Zuq::Engine::Vec3 targetPosition{};
  int currentPoint = 0;
  int destPoint = 0;
  NPCPatrolState patrolState = NPCPatrolState::Moving;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  // Arrived at waypoints[currentPoint]: its emote, its end, or on to the next.
  void GoToNextWaypoint();
  void StopWalking();
  Waypoint* At(int index) const;
  Zuq::Engine::Animator* TheAnimator();

  InGameCharacterPhysical* inGameCharacterPhysical_ = nullptr;
  Zuq::Engine::Ref<Zuq::Engine::Animator> animator_;
  std::int64_t emotingSince_ = 0;  // the frame the emote began
};

class WalkingNPCGenerator : public Zuq::Engine::Component {
 public:
  // Loaded character templates, each with an NPCPatrolWaypoints.
  std::vector<Zuq::Engine::Ref<Zuq::Engine::SceneObject>> templates;
  std::vector<Zuq::Engine::Ref<Waypoint>> waypoints;
  Zuq::Engine::Transform* parent = nullptr;
  float interval = 0;
  float time = 0;
  int current = 0;

 protected:
  void OnFirstFrame() override { time = interval; }
  void OnFrame() override;
};

}  // namespace Scenes::Character::Common
