/*
 * Runs the characters that no player controls: their dress and profile card, their walk along a
 * chain of waypoints, and their timed creation. A patrol is a small state machine in which
 * GoToNextWaypoint acts on the waypoint reached and picks the next target, while OnFrame steers
 * the body, waits for an emote to end or removes a finished walker. The generator creates walkers
 * from its templates one after another and hands each patrol the waypoints to follow.
 */
#include "world/characters/non_player_character.h"

#include <cmath>

#include "engine/assets/asset_catalog.h"
#include "engine/render/renderer.h"
#include "engine/world.h"
#include "world/avatars/avatar.h"
#include "world/avatars/avatar_customizer.h"
#include "world/characters/profile_card_presenter.h"

namespace Scenes::Character::Common {

using Zuq::Engine::Vec3;

namespace {

constexpr int kHorizontalSpeed = Avatar::Parameters::HorizontalSpeed;

}  // namespace

// The flag is read once, so changing isVisible after the first frame has no effect here.
void Waypoint::OnFirstFrame() {
  if (auto* renderer = GetComponent<Zuq::Engine::Renderer>()) renderer->SetEnabled(isVisible);
}

// ---- CustomNonPlayerCharacter

void CustomNonPlayerCharacter::OnWake() {
  inGameCharacter_ = GetComponent<InGameCharacter>();
}

void CustomNonPlayerCharacter::OnFirstFrame() {
  if (!constructAvatarOnStart) return;
  if (auto* customizer = Customizer()) customizer->UpdateCustomAvatar(&initialAvatarEquipments);
}

// An assigned customizer wins over one on the same object. The result may be null, in which case
// setting equipment does nothing and reading it gives no value.
AvatarCustomizer* CustomNonPlayerCharacter::Customizer() const {
  return avatarCustomizer ? avatarCustomizer : GetComponent<AvatarCustomizer>();
}

std::optional<Common::AvatarEquipments> CustomNonPlayerCharacter::AvatarEquipments() const {
  auto* customizer = Customizer();
  return customizer ? customizer->AvatarEquipments() : std::nullopt;
}

void CustomNonPlayerCharacter::AvatarEquipments(const Common::AvatarEquipments& equipments) {
  if (auto* customizer = Customizer()) customizer->UpdateCustomAvatar(&equipments);
}

void CustomNonPlayerCharacter::SetProfileCard(std::string name, ProfileCardData profileCardData) {
  name_ = std::move(name);
  profileCardData_ = profileCardData;
}

void CustomNonPlayerCharacter::SetProfileCard(std::string name, std::int64_t userId) {
  name_ = std::move(name);
  userId_ = userId;
}

void CustomNonPlayerCharacter::ShowProfileCard() {
  // A user id of 0 stands for none. With neither an id nor card data there is nothing to show, and
  // no warning is logged.
  if (userId_ == 0 && !profileCardData_) return;
  auto* presenter = world().FindService<IProfileCardPresenter>();
  if (!presenter) {
    world().Log().Warning("no profile card presenter: the card of " + name_ + " is not opened");
    return;
  }
  // A non-zero id wins even when card data is held too, since each form of SetProfileCard leaves
  // the other's field as it was. In the else branch the card data must be present, because the
  // check at the top has returned otherwise.
  if (userId_ != 0) {
    presenter->ShowNpcProfileCard(name_, AvatarEquipments(), userId_);
  } else {
    presenter->ShowNpcProfileCard(name_, AvatarEquipments(), *profileCardData_);
  }
}

// ---- NPCPatrolWaypoints

Waypoint* NPCPatrolWaypoints::At(int index) const {
  if (index < 0 || index >= static_cast<int>(waypoints.size())) return nullptr;
  return waypoints[static_cast<std::size_t>(index)].Get();
}

Zuq::Engine::Animator* NPCPatrolWaypoints::TheAnimator() {
  // The avatar may arrive after the first frame (its templates load); it is looked for until then.
  if (!animator_) {
    animator_ = sceneObject().GetComponentInChildren<Zuq::Engine::Animator>(true);
    // Runs once, when the animator is found. The patrol reaches the animator only through this
    // method, so one that arrives late is still prepared before its first emote.
    if (auto* a = animator_.Get()) a->SetBool(Avatar::Parameters::IsEmoteEnabled, true);
  }
  return animator_.Get();
}

void NPCPatrolWaypoints::OnFirstFrame() {
  TheAnimator();
  // Has to come before GoToNextWaypoint, which may already stop or turn the body.
  inGameCharacterPhysical_ = GetComponent<InGameCharacterPhysical>();
  GoToNextWaypoint();
}

// Clears both the body's input and the animator's speed, because OnFrame writes them only while
// Moving and would leave the last values standing.
void NPCPatrolWaypoints::StopWalking() {
  if (inGameCharacterPhysical_) inGameCharacterPhysical_->InputVelocity = {};
  if (auto* a = TheAnimator()) a->SetFloat(kHorizontalSpeed, 0);
}

// On entry currentPoint is the waypoint reached and destPoint the one to head for. With three
// waypoints and the values 0 and 1, the target becomes waypoint 1 and the values become 1 and 2;
// the next call handles waypoint 1 and wraps destPoint to 0. Nothing here leaves the Stop state
// again.
void NPCPatrolWaypoints::GoToNextWaypoint() {
  Waypoint* w = At(currentPoint);
  if (!w) {  // no chain to walk (or a waypoint gone): stand still
    StopWalking();
    patrolState = NPCPatrolState::Stop;
    return;
  }
  // Does not return: the next target is chosen below while the emote plays, so OnFrame only has to
  // switch back to Moving. At an end point the state set here is replaced by Stop.
  if (w->enableEmotion) {
    StopWalking();
    if (auto* a = TheAnimator()) {
      a->SetInteger(Avatar::Parameters::EmoteIndex, static_cast<int>(w->emotion));
      a->SetTrigger(Avatar::Parameters::Emote);
      a->SetTrigger(Avatar::Parameters::OneShot);
      a->ResetTrigger(Avatar::Parameters::LoopOneShot);
    }
    if (w->matchDirection && inGameCharacterPhysical_) {
      inGameCharacterPhysical_->Forward(w->transform().Forward());
    }
    patrolState = NPCPatrolState::Emoting;
    emotingSince_ = world().Time().frameCount;
  }
  if (w->isEndPoint) {
    StopWalking();
    if (w->matchDirection && inGameCharacterPhysical_) {
      inGameCharacterPhysical_->Forward(w->transform().Forward());
    }
    patrolState = NPCPatrolState::Stop;
    return;
  }
  Waypoint* next = At(destPoint);
  if (!next) {
    StopWalking();
    patrolState = NPCPatrolState::Stop;
    return;
  }
  targetPosition = next->transform().Position();
  currentPoint = destPoint;
  // The list cannot be empty here, since destPoint has just yielded a waypoint, so the remainder
  // is defined.
  destPoint = (destPoint + 1) % static_cast<int>(waypoints.size());
}

void NPCPatrolWaypoints::OnFrame() {
  switch (patrolState) {
    case NPCPatrolState::Moving: {
      Waypoint* arrival = At(destPoint);
      if (!arrival || !inGameCharacterPhysical_) return;
      // Height counts in the distance: a waypoint 1 above the walker's position is reached only
      // with a range greater than 1.
      Vec3 toTarget = targetPosition - transform().Position();
      float d = toTarget.Magnitude();
      // The arrival radius is that of the waypoint after the one approached.
      if (d < arrival->range) {
        GoToNextWaypoint();
        return;
      }
      // Dividing by d keeps the speed constant at any distance: an offset of (3, 0, 4) has d = 5
      // and gives kWalkingSpeed times (0.6, 0, 0.8). The threshold avoids a division by zero on
      // the target itself.
      inGameCharacterPhysical_->InputVelocity =
          d <= 1e-5f ? Vec3{} : toTarget * (kWalkingSpeed / d);
      if (auto* a = TheAnimator()) {
        Vec3 v = inGameCharacterPhysical_->Velocity();
        a->SetFloat(kHorizontalSpeed, std::sqrt(v.x * v.x + v.z * v.z));
      }
      break;
    }
    case NPCPatrolState::Emoting: {
      // Not in the frame the emote was asked for: the animator has not left Idle yet.
      if (world().Time().frameCount <= emotingSince_) return;
      Zuq::Engine::Animator* a = TheAnimator();
      // Without an animator or layers there is no emote to wait for, so the walk resumes at once.
      // A transition is excluded because Idle can still be the current state while the emote
      // blends in.
      if (!a || a->LayerCount() == 0 ||
          (!a->IsInTransition(0) && a->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"))) {
        patrolState = NPCPatrolState::Moving;
      }
      break;
    }
    case NPCPatrolState::Stop:
      // currentPoint still names the end point, because GoToNextWaypoint returned before advancing
      // it. If that waypoint is gone, the walker just stays.
      if (Waypoint* w = At(currentPoint); w && w->isDead) world().Destroy(sceneObject());
      break;
  }
}

// ---- WalkingNPCGenerator

void WalkingNPCGenerator::OnFrame() {
  time += world().Time().DeltaSeconds();
  if (time < interval || current >= static_cast<int>(templates.size())) return;
  const Zuq::Engine::SceneObject* root = templates[static_cast<std::size_t>(current)].Get();
  // Starting again from zero drops any overshoot, so walkers are never less than an interval
  // apart. The index advances before the null check, so a missing template uses up its turn
  // instead of blocking those after it.
  time = 0;
  ++current;
  if (!root) return;
  auto& walker = Zuq::Engine::AssetCatalog::Of(world()).Instantiate(*root, parent);
  walker.transform().SetPosition(transform().Position());
  walker.transform().SetRotation(transform().Rotation());
  // Handed over right after creation, because the patrol picks its first target in its first frame
  // and would stop for good on an empty list.
  if (auto* patrol = walker.GetComponent<NPCPatrolWaypoints>()) patrol->waypoints = waypoints;
}

}  // namespace Scenes::Character::Common
