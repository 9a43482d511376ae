/*
 * Runs the avatar customizer against a small registered catalogue and checks which keys were
 * loaded, which references remain and what the finished avatar holds. The fixture steps the world
 * until a build ends and finds the loads of a step by comparing load counts before and after it.
 * The last two tests leave the customizer out and put parts into a CustomAvatar directly, to check
 * levels of detail and bone attachments.
 */
#include "world/avatars/avatar_customizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/constraints.h"
#include "world/avatars/avatar.h"
#include "world/avatars/testing.h"
#include "world/characters/testing.h"

namespace Scenes::Character::Common {
namespace {

using Zuq::Engine::LogLevel;
using Zuq::Engine::Vec3;

const std::string kSkeleton = "Resources/Avatar/Bones/RXM.prefab";
const std::string kLogo0 = "Resources/Avatar/Texture/Logos/0.png";

// The node is a position in the catalogue's node list, so 6 is Bust and 7 is Wrist. The last three
// numbers are selection, base colour and attire colour.
std::string Node(const char* race, int node, int index, int base, int attire) {
  return Testing::AvatarCatalog::NodeKey(race, static_cast<std::size_t>(node), index, base, attire);
}

struct AvatarCustomizerTest : ::testing::Test {
  // Must stay the first member: the catalogue registers its assets in this world and the character
  // is created in it.
  Testing::CharacterWorld w_;
  Testing::AvatarCatalog catalog_{w_.world};
  Zuq::Engine::SceneObject& character_ = w_.Character<InGameCharacterPassive>("Npc", {0, 0, 0});
  AvatarCustomizer& customizer_ = *character_.GetComponent<AvatarCustomizer>();
  std::vector<Avatar*> changes_;

  AvatarCustomizerTest() {
    // The customizer builds only on an active object, so without this the tests would wait on
    // builds that never start.
    character_.SetActive(true);
    // Records every raise, including the null one for a cleared avatar, so the size of changes_
    // counts finished builds and clears together.
    customizer_.onAvatarChanged.Add([this](Avatar* a) { changes_.push_back(a); });
  }

  // Every key the fixture knows.
  std::vector<std::string> AllKeys() const {
    std::vector<std::string> keys{kSkeleton, "Resources/Avatar/Bones/RXF.prefab"};
    for (const char* race : {"RXM", "RXF"}) {
      for (int n = 0; n < 12; ++n) {
        // The three bits of i become selection, base colour and attire colour: i = 5 gives 1, 0,
        // 1. With two skeletons and four logos the list has 2 + 2 * 12 * 8 + 4 = 198 keys, and a
        // load of a key outside it goes unnoticed by the helpers below.
        for (int i = 0; i < 8; ++i) keys.push_back(Node(race, n, i / 4, i / 2 % 2, i % 2));
      }
    }
    for (int logo = 0; logo < 4; ++logo) {
      keys.push_back("Resources/Avatar/Texture/Logos/" + std::to_string(logo) + ".png");
    }
    return keys;
  }
  // Returns the keys loaded during the step, in the order of AllKeys, with one entry per load.
  // LoadedKeys repeats a key by its count, and each earlier entry cancels one later entry. A logo
  // loaded once before and once more in the step is therefore listed twice afterwards, loses one
  // entry and is reported once.
  std::vector<std::string> LoadsDuring(const std::function<void()>& step) {
    auto before = catalog_.LoadedKeys(AllKeys());
    step();
    auto after = catalog_.LoadedKeys(AllKeys());
    std::vector<std::string> added;
    std::multiset<std::string> old(before.begin(), before.end());
    for (const auto& k : after) {
      if (auto it = old.find(k); it != old.end()) {
        old.erase(it);
      } else {
        added.push_back(k);
      }
    }
    return added;
  }
  // A build that fails also ends the wait, so callers have to check the avatar or the log
  // themselves. A timeout leaves only this helper, and the calling test carries on with the
  // failure recorded.
  void Build(const AvatarEquipments& e) {
    customizer_.UpdateCustomAvatar(&e);
    ASSERT_TRUE(w_.world.StepUntil([&] { return !customizer_.IsBuilding(); }, 10));
  }
  // Adds template and texture references over all known keys, so a leaked load of either kind
  // raises the sum.
  int LiveReferences() const {
    int n = 0;
    for (const auto& k : AllKeys())
      n += catalog_.catalog.RefCount(k) + catalog_.catalog.TextureRefCount(k);
    return n;
  }
  CustomAvatar* Custom() const { return dynamic_cast<CustomAvatar*>(customizer_.Avatar()); }
};

TEST_F(AvatarCustomizerTest, TheDefaultRecordLoadsTheSkeletonTwelvePartsAndTheLogo) {
  std::vector<std::string> loads = LoadsDuring([&] { Build(AvatarEquipments{}); });
  std::vector<std::string> expected;
  for (int n = 0; n < 12; ++n) expected.push_back(Node("RXM", n, 0, 0, 0));
  expected.push_back(kLogo0);
  expected.push_back(kSkeleton);
  // Both lists are sorted because the order of the loads is not part of what is checked.
  std::sort(loads.begin(), loads.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(loads, expected);
  // The key is spelled out here because the expected list comes from the catalogue's own helper,
  // which would hide a mistake in the format itself.
  EXPECT_TRUE(
      std::count(loads.begin(), loads.end(), "Resources/Avatar/Skins/RXM/Bust/0_0_0.prefab"));
  ASSERT_EQ(changes_.size(), 1u);
  ASSERT_NE(Custom(), nullptr);
  EXPECT_EQ(changes_[0], Custom());

  auto* bust = Custom()->NodeAt(AvatarEquipments::Node::Bust);
  ASSERT_NE(bust, nullptr);
  auto* mesh = bust->sceneObject().GetComponentInChildren<Zuq::Engine::SkinnedMeshRenderer>();
  const auto& materials = mesh->Materials();
  EXPECT_EQ(materials[0]->Name(), "MARK_tp (Instance)");
  for (const char* property : {"_MainTex", "_1st_ShadeMap", "_2nd_ShadeMap"}) {
    ASSERT_NE(materials[0]->GetTexture(property), nullptr) << property;
    EXPECT_EQ(materials[0]->GetTexture(property)->Name(), "0.png");
  }
  EXPECT_EQ(materials[1]->GetTexture("_MainTex"), nullptr);  // "Skin" is not the logo's
  // The parts are bound to the skeleton by name, and their initializers are gone.
  EXPECT_EQ(mesh->RootBone(), &Custom()->ResolveBoneName("Hips"));
  EXPECT_EQ(mesh->Bones()[1]->sceneObject().Name(), "Spine");
  EXPECT_EQ(mesh->sceneObject().GetComponent<AvatarSkinInitializer>(), nullptr);
  EXPECT_EQ(customizer_.CurrentAvatarEquipments(), AvatarEquipments{});
}

TEST_F(AvatarCustomizerTest, ARebuildLoadsOnlyWhatChanged) {
  AvatarEquipments e;
  Build(e);
  Avatar* first = customizer_.Avatar();

  // This colour reaches Bust and Wrist, so two parts are loaded again. The logo follows because
  // the Bust is replaced, although its index is still 0.
  e.upperAttireColorIndex = 1;
  auto colour = LoadsDuring([&] { Build(e); });
  std::sort(colour.begin(), colour.end());
  EXPECT_EQ(colour,
            (std::vector<std::string>{Node("RXM", 6, 0, 0, 1), Node("RXM", 7, 0, 0, 1), kLogo0}));
  EXPECT_EQ(customizer_.Avatar(), first);  // the same skeleton

  e.logoIndex = 2;
  EXPECT_EQ(LoadsDuring([&] { Build(e); }),
            (std::vector<std::string>{"Resources/Avatar/Texture/Logos/2.png"}));

  e.race = Race::RXF;
  // A new race shares nothing with the old avatar: one skeleton, twelve parts and one logo make
  // 14.
  EXPECT_EQ(LoadsDuring([&] { Build(e); }).size(), 14u);
  EXPECT_NE(customizer_.Avatar(), first);
  // One raise for each of the four builds: default, colour, logo and race.
  EXPECT_EQ(changes_.size(), 4u);

  customizer_.UpdateCustomAvatar(&e);  // an equal record: no build
  EXPECT_FALSE(customizer_.IsBuilding());
}

TEST_F(AvatarCustomizerTest, AReplacedBuildAndADestroyedCharacterHoldNothing) {
  AvatarEquipments first;
  customizer_.UpdateCustomAvatar(&first);
  w_.world.Step();  // its loads are in flight
  // Proves that the first build had begun loading; otherwise the counts further down would say
  // nothing about giving loads back.
  EXPECT_GT(LiveReferences() + catalog_.catalog.LoadCount(kSkeleton), 0);
  AvatarEquipments second;
  // Changes the selection of node 0, so the two builds ask for different FaceBase keys and their
  // references can be told apart.
  second.faceIndex = 1;
  customizer_.UpdateCustomAvatar(&second);
  customizer_.UpdateCustomAvatar(&second);  // equal while building: left alone
  ASSERT_TRUE(w_.world.StepUntil([&] { return !customizer_.IsBuilding(); }, 10));
  // The stopped build raises no event; only the second one does.
  EXPECT_EQ(changes_.size(), 1u);
  // The skeleton and the twelve parts of the second build only, the logo given back.
  EXPECT_EQ(LiveReferences(), 13);
  EXPECT_EQ(catalog_.catalog.RefCount(Node("RXM", 0, 1, 0, 0)), 1);
  EXPECT_EQ(catalog_.catalog.RefCount(Node("RXM", 0, 0, 0, 0)), 0);

  w_.world.Destroy(character_);
  w_.world.Step();
  EXPECT_EQ(LiveReferences(), 0);
}

TEST_F(AvatarCustomizerTest, MissingPartsAndUnbuildableSkeletons) {
  AvatarEquipments e;
  e.accessory1Index = 7;  // no such part: the slot stays empty, the rest is built
  Build(e);
  ASSERT_NE(Custom(), nullptr);
  EXPECT_EQ(Custom()->NodeAt(AvatarEquipments::Node::Accessory1), nullptr);
  EXPECT_NE(Custom()->NodeAt(AvatarEquipments::Node::Accessory2), nullptr);
  Avatar* kept = customizer_.Avatar();

  // Registers the key again without an Avatar component, so the load succeeds and the build fails
  // at the check on the template.
  catalog_.AddSkeleton("Resources/Avatar/Bones/RXF.prefab", false);
  AvatarEquipments rxf;
  rxf.race = Race::RXF;
  Build(rxf);
  EXPECT_TRUE(w_.world.Log().Contains(LogLevel::Error, "RXF のアバターが読み込めませんでした"));
  EXPECT_EQ(customizer_.Avatar(), kept);
  // The shown record stays paired with the kept avatar, although the wanted record is now the RXF
  // one.
  EXPECT_EQ(customizer_.CurrentAvatarEquipments(), e);

  AvatarEquipments unnamed;
  // Lies below 227, so it is refused before any load. It has no name, which is why the log shows
  // the number.
  unnamed.race = static_cast<Race>(100);  // neither customisable nor ready-built
  Build(unnamed);
  EXPECT_TRUE(w_.world.Log().Contains(LogLevel::Error, "100 のアバターが読み込めませんでした"));
  EXPECT_EQ(customizer_.Avatar(), kept);

  AvatarEquipments ready;
  ready.race = Race::XAN;  // no skeleton registered: the load itself fails
  Build(ready);
  EXPECT_TRUE(w_.world.Log().Contains(LogLevel::Error, "XAN のアバターが読み込めませんでした"));
  EXPECT_EQ(customizer_.Avatar(), kept);
  // Only the first build raised the event; the three failed ones stayed silent.
  EXPECT_EQ(changes_.size(), 1u);
}

TEST_F(AvatarCustomizerTest, PhysiqueWidensTheBodyAndSizesTheController) {
  struct Case {
    std::uint8_t physique;
    float x;
  };
  // The expected widths fit 0.1 * physique / 128: 128 gives 0.1 and 255 gives 0.19921875. Physique
  // 0 gives 1e-4 instead of a zero scale. Height stays at 0.1 throughout.
  for (Case c : {Case{0, 1e-4f}, Case{255, 0.19921875f}, Case{128, 0.1f}}) {
    AvatarEquipments e;
    e.physique = c.physique;
    Build(e);
    EXPECT_FLOAT_EQ(customizer_.Avatar()->transform().localScale.x, c.x) << int(c.physique);
    EXPECT_FLOAT_EQ(customizer_.Avatar()->transform().localScale.y, 0.1f);
    EXPECT_FLOAT_EQ(customizer_.Avatar()->transform().localScale.z, c.x);
  }
  AvatarCustomizer& fresh = customizer_;
  fresh.ClearCustomAvatar();
  Build(AvatarEquipments{});
  w_.world.Step();  // the new avatar's first frame sizes the body
  auto* controller = character_.GetComponent<Zuq::Engine::CharacterController>();
  EXPECT_FLOAT_EQ(controller->height, 1.8f);
  EXPECT_FLOAT_EQ(controller->radius, 0.5f);
  EXPECT_FLOAT_EQ(controller->center.y, 0.981f);
}

TEST(CustomAvatarTest, LevelsOfDetailTakeEachNodesLevelOrItsLast) {
  Testing::CharacterWorld w;
  auto& catalog = Zuq::Engine::AssetCatalog::Of(w.world);
  // Makes and loads a template with one mesh per level, named by key and level, such as "Two0" and
  // "Two1". One step has to complete the load, since the callers use its result straight away.
  auto part = [&](std::string key, int levels) {
    catalog.AddPrefab(key, [levels, key](Zuq::Engine::SceneObject& root) {
      auto& node = root.AddComponent<CustomAvatarNode>();
      for (int l = 0; l < levels; ++l) {
        auto& mesh = root.world().CreateObject(key + std::to_string(l), &root.transform());
        node.lodLevelSettings.push_back({{&mesh.AddComponent<Zuq::Engine::SkinnedMeshRenderer>()}});
      }
    });
    auto load = catalog.LoadPrefabAsync(key);
    w.world.Step();
    return load;
  };
  auto two = part("Two", 2);
  auto one = part("One", 1);
  auto& object = w.world.CreateObject("Avatar");
  auto& skin = w.world.CreateObject("Skin", &object.transform());
  // Inactive while the component is added, so that skinRoot is set by the time the avatar becomes
  // active.
  object.SetActive(false);
  auto& avatar = object.AddComponent<CustomAvatar>();
  avatar.skinRoot = &skin.transform();
  object.SetActive(true);
  avatar.InstantiateNode(AvatarEquipments::Node::Bust, two.Result(), two);
  avatar.InstantiateNode(AvatarEquipments::Node::Pants, one.Result(), one);
  avatar.LodBias = 2;
  avatar.EnsureLodGroupUpdated();
  auto lods = avatar.GetLodGroup()->GetLods();
  // The group has as many levels as the node with the most. Pants has a single level, so "One0"
  // stands in both, next to "Two0" and then "Two1".
  ASSERT_EQ(lods.size(), 2u);
  auto names = [](const Zuq::Engine::Lod& lod) {
    std::vector<std::string> out;
    for (const auto& r : lod.renderers) out.push_back(r->Name());
    return out;
  };
  EXPECT_EQ(names(lods[0]), (std::vector<std::string>{"Two0", "One0"}));
  EXPECT_EQ(names(lods[1]), (std::vector<std::string>{"Two1", "One0"}));
  EXPECT_FLOAT_EQ(lods[0].screenRelativeTransitionHeight, 2);
  EXPECT_FLOAT_EQ(lods[1].screenRelativeTransitionHeight, 0);
  // "One0" counts once although both levels use it.
  EXPECT_EQ(avatar.Renderers().size(), 3u);

  avatar.InstantiateNode(AvatarEquipments::Node::Bust, nullptr);  // emptied: its template released
  EXPECT_EQ(catalog.RefCount("Two"), 0);
  EXPECT_EQ(catalog.RefCount("One"), 1);
}

TEST(AvatarAttachmentTest, AnAttachmentFollowsItsBoneAFrameAfterItMoves) {
  Testing::CharacterWorld w;
  Testing::AvatarCatalog catalog(w.world);
  catalog.catalog.AddPrefab("Ribbon", [](Zuq::Engine::SceneObject& root) {
    root.AddComponent<CustomAvatarNode>();
    auto& ribbon = root.world().CreateObject("Ribbon", &root.transform());
    ribbon.AddComponent<AvatarAttachmentInitializer>().boneName = "g_R_Hand";
  });
  auto skeleton = catalog.catalog.LoadPrefabAsync(kSkeleton);
  auto ribbon = catalog.catalog.LoadPrefabAsync("Ribbon");
  // The skeleton needs two frames to load, and both results are used right below.
  w.world.StepFrames(2);
  auto& copy = catalog.catalog.Instantiate(*skeleton.Result());
  auto& avatar = *copy.GetComponent<CustomAvatar>();
  avatar.InstantiateNode(AvatarEquipments::Node::Accessory1, ribbon.Result(), ribbon);
  // The first name is the part's copy under the skin root, the second the object created inside
  // it.
  auto* attachment = avatar.SkinRoot()->Find("Ribbon/Ribbon");
  ASSERT_NE(attachment, nullptr);
  Zuq::Engine::Transform& hand = avatar.ResolveBoneName("g_R_Hand");
  hand.localPosition = hand.localPosition + Vec3{0, 0, 2};
  // Taken after the bone has moved but before the step, so the difference of 2 shows that the step
  // makes the attachment follow.
  Vec3 before = attachment->Position();
  w.world.Step();
  EXPECT_FLOAT_EQ(attachment->Position().z, before.z + 2);
  // No avatar was given this load to hold, so the test returns it; the ribbon's load went along
  // with InstantiateNode.
  catalog.catalog.Release(skeleton);
}

}  // namespace
}  // namespace Scenes::Character::Common
