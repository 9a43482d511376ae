/*
 * Turns a wanted equipment record into an avatar through a routine that starts its loads, waits
 * for them and only then touches the avatar on show. A changed record is stored and marked stale;
 * the build starts at once when the component is active, or from OnEnabled later. Build compares
 * its copy of the wanted record with the one behind the current avatar to choose between a new
 * skeleton and single nodes. It replaces both avatar and record only once the skeleton has loaded,
 * so a failed load leaves them paired.
 */
#include "world/avatars/avatar_customizer.h"

#include <array>
#include <memory>
#include <string>

#include "engine/scene_object.h"
#include "engine/world.h"
#include "world/avatars/avatar.h"
#include "world/avatars/loaders.h"
#include "world/characters/my_player.h"

namespace Scenes::Character::Common {

namespace {

using Node = AvatarEquipments::Node;
constexpr int kNodeCount = static_cast<int>(Node::Count);

// The names of the nodes in catalogue keys.
constexpr std::array<const char*, kNodeCount> kNodeNames = {
    "FaceBase", "FaceForehead", "FaceEye", "FaceNose", "FaceEar",    "Hair",
    "Bust",     "Wrist",        "Pants",   "Boots",    "Accessory1", "Accessory2"};

// Races from this number up that are not customisable still get a skeleton load, but no parts or
// logo. Lower ones, such as 100, are refused before any load.
constexpr std::uint8_t kFirstReadyBuiltRace = 227;

std::string RaceText(Race race) {
  auto name = NameOf(race);
  return name ? std::string(*name) : std::to_string(static_cast<int>(race));
}

std::string SkeletonKey(Race race) {
  return "Resources/Avatar/Bones/" + RaceText(race) + std::string(kTemplateExtension);
}

// The key's numbers run selection, base colour, attire colour: an RXM Bust with 0, 0 and 1 ends in
// "RXM/Bust/0_0_1.prefab".
std::string NodeKey(Race race, Node node, const AvatarEquipments& e) {
  return "Resources/Avatar/Skins/" + RaceText(race) + "/" +
         kNodeNames[static_cast<std::size_t>(node)] + "/" + std::to_string(e.GetNode(node)) + "_" +
         std::to_string(e.GetBaseColor(node)) + "_" + std::to_string(e.GetAttireColor(node)) +
         std::string(kTemplateExtension);
}

void LogUnbuildable(Zuq::Engine::World& world, Race race) {
  world.Log().Error(RaceText(race) + " のアバターが読み込めませんでした");
}

}  // namespace

void AvatarCustomizer::UpdateCustomAvatar(const Common::AvatarEquipments* avatarEquipments) {
  if (wanted_ && avatarEquipments && avatarEquipments->Equals(&*wanted_)) return;
  if (!avatarEquipments) {
    if (!wanted_ && !avatar_) return;
    wanted_.reset();
  } else {
    wanted_ = *avatarEquipments;
  }
  // Set before the call below, which returns without building while the component is off;
  // OnEnabled reads the flag to catch up.
  stale_ = true;
  UpdateCustomAvatar();
}

void AvatarCustomizer::UpdateCustomAvatar() {
  StopBuild();
  if (!sceneObject().ActiveInHierarchy() || !IsActiveAndEnabled()) {
    // An inactive object loses its avatar, while a component that is merely disabled keeps it.
    if (!sceneObject().ActiveInHierarchy()) ClearCustomAvatar();
    return;
  }
  // Raised before the start, so a Build that ends inside StartRoutine is not marked as running
  // afterwards.
  building_ = true;
  build_ = StartRoutine(Build());
}

void AvatarCustomizer::ClearCustomAvatar() {
  if (Common::Avatar* avatar = avatar_.Get()) world().DestroyImmediate(avatar->sceneObject());
  avatar_ = nullptr;
  current_.reset();
  if (!wanted_) stale_ = false;
  onAvatarChanged.Raise(nullptr);
}

void AvatarCustomizer::StopBuild() {
  if (build_.IsRunning()) StopRoutine(build_);
  build_ = {};
  building_ = false;
}

void AvatarCustomizer::OnEnabled() {
  // A stopped or failed build leaves stale_ set, so enabling the component tries it again.
  if (stale_) UpdateCustomAvatar();
}

void AvatarCustomizer::OnDisabled() {
  StopBuild();
}

Zuq::Engine::Routine AvatarCustomizer::Build() {
  // Lowers the flag on the early exits too, and when the routine is unwound during a wait.
  struct Done {
    bool& building;
    ~Done() { building = false; }
  } done{building_};
  if (!wanted_) {
    ClearCustomAvatar();
    co_return;
  }
  const Common::AvatarEquipments wanted = *wanted_;
  const bool customizable = IsCustomizable(wanted.race);
  if (!customizable && static_cast<std::uint8_t>(wanted.race) < kFirstReadyBuiltRace) {
    LogUnbuildable(world(), wanted.race);  // no skeleton is known for these values
    co_return;
  }
  // When this is false, current_ is sure to hold a record; the node and logo comparisons below
  // depend on that.
  const bool full = !avatar_ || !current_ || current_->race != wanted.race;
  std::unique_ptr<ComponentLoader<Common::Avatar>> skeleton;
  if (full) {
    skeleton = std::make_unique<ComponentLoader<Common::Avatar>>(world(), SkeletonKey(wanted.race),
                                                                 AskLocators::No);
  }
  // Loads in flight belong to these locals: a stopped build unwinds them and so releases them.
  std::array<std::unique_ptr<ComponentLoader<CustomAvatarNode>>, kNodeCount> nodes;
  std::unique_ptr<LogoTextureLoader> logo;
  if (customizable) {
    for (int i = 0; i < kNodeCount; ++i) {
      auto node = static_cast<Node>(i);
      bool unchanged = !full && wanted.GetNode(node) == current_->GetNode(node) &&
                       wanted.GetBaseColor(node) == current_->GetBaseColor(node) &&
                       wanted.GetAttireColor(node) == current_->GetAttireColor(node);
      if (!unchanged) {
        nodes[static_cast<std::size_t>(i)] = std::make_unique<ComponentLoader<CustomAvatarNode>>(
            world(), NodeKey(wanted.race, node, wanted));
      }
      // A replaced Bust needs the logo put on its own materials, so a new attire colour reloads
      // the logo even with the same index.
      if (node == Node::Bust && (!unchanged || wanted.logoIndex != current_->logoIndex)) {
        logo = std::make_unique<LogoTextureLoader>(world(), wanted.logoIndex);
      }
    }
  }
  // Every load has already been started, so these waits overlap instead of adding up.
  for (auto& n : nodes) {
    if (n) co_await n.get();
  }
  if (logo) co_await logo.get();
  if (skeleton) {
    co_await skeleton.get();
    const Zuq::Engine::SceneObject* root = skeleton->TemplateRoot();
    if (!root || !skeleton->Template()) {
      LogUnbuildable(world(), wanted.race);
      co_return;
    }
    if (Common::Avatar* old = avatar_.Get()) world().DestroyImmediate(old->sceneObject());
    avatar_ = nullptr;
    auto& copy = Zuq::Engine::AssetCatalog::Of(world()).Instantiate(*root, &transform());
    Common::Avatar* avatar = copy.GetComponent<Common::Avatar>();
    // The avatar takes over the load's reference; otherwise the loader's destructor would release
    // the template at the end of this routine.
    avatar->HoldTemplate(skeleton->Take());
    avatar_ = avatar;
  }
  Common::Avatar* avatar = avatar_.Get();
  if (!avatar) co_return;  // destroyed meanwhile
  if (isMyPlayer) {
    if (MyPlayer* me = MyPlayer::Current(world())) avatar->SetVisible(me->IsVisible());
  }
  if (auto* custom = dynamic_cast<CustomAvatar*>(avatar); custom && customizable) {
    for (int i = 0; i < kNodeCount; ++i) {
      auto& n = nodes[static_cast<std::size_t>(i)];
      if (!n) continue;
      // Read before Take, which leaves the loader without a template. A part that did not load
      // gives null, which empties the slot.
      const Zuq::Engine::SceneObject* part = n->Template() ? n->TemplateRoot() : nullptr;
      custom->InstantiateNode(static_cast<Node>(i), part, n->Take());
    }
    if (logo) {
      if (auto texture = logo->Template()) custom->SetTexture(Node::Bust, "MARK_tp", texture);
      logo->Release();  // the materials hold the texture itself
    }
    custom->LodBias = lodBias;
    custom->EnsureLodGroupUpdated();
  }
  avatar->Physique(wanted.physique);
  current_ = wanted;
  // The state is settled before the event, so a listener sees the new record and no running build.
  stale_ = !wanted_ || !wanted_->Equals(&wanted);
  building_ = false;
  onAvatarChanged.Raise(avatar);
}

}  // namespace Scenes::Character::Common
