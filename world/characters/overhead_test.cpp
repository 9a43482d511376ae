/*
 * Tests captions and stamps by stepping a world frame by frame. The caption fixture pairs a
 * caption with a fake camera whose preferred distance can be changed, and reads back scale, box
 * size, colour and mesh text. The stamp fixture registers one template and counts the stamps under
 * a character's anchor, so that arrivals and removals show as changes in that count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/asset_catalog.h"
#include "engine/debug_console.h"
#include "engine/physics/collider.h"
#include "engine/render/text_mesh.h"
#include "world/characters/overhead_caption.h"
#include "world/characters/overhead_stamp.h"
#include "world/characters/testing.h"

namespace Scenes::Character::Common {
namespace {

using Zuq::Engine::Color;
using Zuq::Engine::Vec3;

// The orbit camera as captions see it: at the origin, facing +z.
struct FakeOrbitCamera final : Zuq::Engine::Component, ICaptionCamera {
  float preferable = 3;
  const Zuq::Engine::Transform& CameraTransform() const override { return transform(); }
  float PreferableDistance() const override { return preferable; }
};

struct CaptionTest : ::testing::Test {
  Zuq::Engine::World world;
  FakeOrbitCamera& camera = world.CreateObject("Camera").AddComponent<FakeOrbitCamera>();
  Zuq::Engine::SceneObject& object = world.CreateObject("Caption");
  OverheadCaption* caption = nullptr;
  Zuq::Engine::TextMesh* text = nullptr;
  Zuq::Engine::BoxCollider* box = nullptr;

  CaptionTest() {
    // Inactive while it is assembled, so that OnWake finds the mesh and the collider already
    // attached.
    object.SetActive(false);
    text = &object.AddComponent<Zuq::Engine::TextMesh>();
    box = &object.AddComponent<Zuq::Engine::BoxCollider>();
    caption = &object.AddComponent<OverheadCaption>();
    auto colors = std::make_shared<OverheadCaptionColorSet>();
    colors->normal = {1, 1, 1, 1};
    colors->administrator = {1, 0.4f, 0, 1};
    caption->colorSet = colors;
    object.SetActive(true);
  }
  // Steps one frame at the position and returns x, which stands for the whole scale because the
  // caption sets three equal axes.
  float ScaleAt(Vec3 position) {
    object.transform().SetPosition(position);
    world.Step();
    return object.transform().localScale.x;
  }
};

TEST_F(CaptionTest, ItShrinksCloserThanThePreferredDistanceAndIgnoresWhatIsBehind) {
  EXPECT_FLOAT_EQ(ScaleAt({0, 0, 3}), 1);
  EXPECT_FLOAT_EQ(ScaleAt({0, 0, 1.5f}), 0.5f);
  // Depth 6 over 3 is 2, capped to 1; the sideways 2 and 1 do not count.
  EXPECT_FLOAT_EQ(ScaleAt({2, 1, 6}), 1);
  // Sets up the next check: 0.75 / 3 leaves a scale of 0.25, which must then stay.
  ScaleAt({0, 0, 0.75f});
  EXPECT_FLOAT_EQ(ScaleAt({0, 0, -1}), 0.25f);  // behind the camera: as it was
  camera.preferable = 0;                        // nothing to shrink against: full size
  EXPECT_FLOAT_EQ(ScaleAt({0, 0, 0.5f}), 1);
  EXPECT_TRUE(std::isfinite(object.transform().localScale.y));
}

TEST_F(CaptionTest, TheTapAreaFitsTheTextAndTheColourFollowsTheFlagInEitherOrder) {
  caption->Text("Mika");
  // Four characters measure 0.4 here, so 0.1 each.
  EXPECT_EQ(box->size, (Vec3{0.4f, 0.2f, 0}));
  caption->Text("<color=red>x</color>");  // shown as written, sized as written
  EXPECT_EQ(text->text(), "<color=red>x</color>");
  // All 20 characters count, tags included: 20 x 0.1 = 2.
  EXPECT_FLOAT_EQ(box->size.x, 2.0f);

  caption->IsAdministrator(true);
  caption->Text("Admin");
  Color before = text->color;
  // Toggling the flag after the text must end in the same colour as setting it before the text.
  caption->IsAdministrator(false);
  caption->IsAdministrator(true);
  EXPECT_EQ(text->color, before);
  EXPECT_EQ(text->color, (Color{1, 0.4f, 0, 1}));

  int clicks = 0;
  caption->onClickAction.Add([&] { ++clicks; });
  caption->OnPointerClick();
  EXPECT_EQ(clicks, 1);
}

TEST_F(CaptionTest, TheDebugOptionShowsThePositionWithoutTouchingTheText) {
  // The option reads this local by reference, so flipping it takes effect at the next step without
  // registering again.
  bool show = true;
  struct Page final : Zuq::Engine::DebugOptionsObject {};
  Zuq::Engine::DebugConsole::Of(world).Register(
      std::make_unique<Page>(), {Zuq::Engine::DebugConsole::Bool(
                                    "InGame", "ShowPositionOnOverheadCaption", [&] { return show; },
                                    [&](bool v) { show = v; })});
  auto& parent = world.CreateObject("Mika");
  // z must not be negative: behind the camera, OnLateFrame returns before it writes the position.
  parent.transform().localPosition = {1, 0, 2.5f};
  object.transform().SetParent(&parent.transform(), false);
  caption->Text("Mika");
  world.Step();
  EXPECT_EQ(text->text(), "(1.00, 0.00, 2.50)");
  EXPECT_EQ(caption->Text(), "Mika");
  show = false;
  world.Step();
  EXPECT_EQ(text->text(), "(1.00, 0.00, 2.50)");  // until the text is set again
  // The same string still rewrites the mesh, because Text does not compare it with the old one.
  caption->Text("Mika");
  EXPECT_EQ(text->text(), "Mika");
}

struct StampTest : ::testing::Test {
  Testing::CharacterWorld w_;
  Zuq::Engine::AssetCatalog& catalog_ = Zuq::Engine::AssetCatalog::Of(w_.world);
  Zuq::Engine::SceneObject& character_ = w_.Character<InGameCharacterPassive>("Npc", {0, 0, 0});
  InGameCharacter& body_ = *character_.GetComponent<InGameCharacter>();

  StampTest() {
    // Character returns the object inactive, so the anchor is in place before the body is
    // activated.
    auto& anchor = w_.world.CreateObject("Overhead", &character_.transform());
    body_.overhead = &anchor.transform();
    character_.SetActive(true);
    catalog_.AddPrefab("Resources/Stamp/star.prefab",
                       [](Zuq::Engine::SceneObject& root) { root.AddComponent<OverheadStamp>(); },
                       {2, ""});
  }
  std::size_t Stamps() const {
    return body_.overhead->sceneObject().GetComponentsInChildren<OverheadStamp>().size();
  }
};

TEST_F(StampTest, EachStampLastsItsOwnThreeSeconds) {
  body_.ShowOverheadStamp("star");
  int frame = 0;
  std::vector<int> shown, gone;
  std::size_t last = 0;
  for (; frame < 400; ++frame) {
    // The second stamp starts while the first is still up, so a shared countdown would show in the
    // recorded frames.
    if (frame == 60) body_.ShowOverheadStamp("star");
    w_.world.Step();
    std::size_t now = Stamps();
    if (now > last) shown.push_back(frame);
    if (now < last) gone.push_back(frame);
    last = now;
  }
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(gone.size(), 2u);
  // 3 seconds at 60 fps are 180 frames; one frame of slack covers rounding in the summed deltas
  // and the strict comparison with zero.
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(gone[i] - shown[i], 180, 1) << i;
  // With both stamps gone, no reference to the template may be left over.
  EXPECT_EQ(catalog_.RefCount("Resources/Stamp/star.prefab"), 0);
}

TEST_F(StampTest, AnIdThatIsNotARegisteredStampKeyShowsNothing) {
  // Each id becomes part of a literal key: "star.prefab" ends in a doubled extension, and
  // "../Stamp/star" is not resolved like a file path, so neither matches the registered key.
  for (const char* id : {"moon", "../Stamp/star", "star.prefab", ""}) body_.ShowOverheadStamp(id);
  w_.world.StepFrames(5);
  EXPECT_EQ(Stamps(), 0u);
  EXPECT_EQ(catalog_.LoadCount("Resources/Stamp/star.prefab"), 0);
}

}  // namespace
}  // namespace Scenes::Character::Common
