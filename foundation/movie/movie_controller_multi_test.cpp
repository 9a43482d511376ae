/*
 * Checks what the faces show as the movie and a signage come and go, and how often the player is
 * notified. The fixture gives two faces their own materials and makes them the movie's targets
 * before the first step, when the controller records them. Tests then switch availability by hand
 * and compare materials, enabled state and the sequence of link events.
 */
#include "foundation/movie/movie_controller_multi.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Util {
namespace {

using namespace Zuq::Engine;

// A signage in the scene: its current image (none while it has none) and its link text.
class TestSignage : public Component, public ISignageSource {
 public:
  std::shared_ptr<Material> image;
  std::string link;
  std::shared_ptr<Material> ImageMaterial() const override { return image; }
  bool HasLink() const override { return !link.empty(); }
};

struct MovieTest : ::testing::Test {
  World world;
  // Plain pointers to renderers held by objects of the world; `own` lists their materials in the
  // same order, so an index matches a face with its material.
  std::vector<Renderer*> faces;
  std::vector<std::shared_ptr<Material>> own;
  SceneObject& screen = world.CreateObject("Screen");
  MovieControllerMulti& movie = screen.AddComponent<MovieControllerMulti>();
  std::vector<bool> links;

  MovieTest() {
    for (const char* name : {"Front", "Back"}) {
      SceneObject& o = world.CreateObject(name);
      faces.push_back(&o.AddComponent<Renderer>());
      own.push_back(std::make_shared<Material>(std::string(name) + " Panel"));
      faces.back()->SetSharedMaterial(own.back());
      movie.targets.emplace_back(faces.back());
    }
    movie.onLinkAvailabilityChanged.Add([this](bool link) { links.push_back(link); });
  }
  // Every face shows `material` (enabled or not as said).
  void ExpectFaces(const std::shared_ptr<Material>& material, bool enabled) {
    for (Renderer* f : faces) {
      EXPECT_EQ(f->SharedMaterial(), material) << f->Name();
      EXPECT_EQ(f->Enabled(), enabled) << f->Name();
    }
  }
  // Compares by index, so it also fails if the two faces get each other's materials back.
  void ExpectOwn(bool enabled) {
    for (std::size_t i = 0; i < faces.size(); ++i) {
      EXPECT_EQ(faces[i]->SharedMaterial(), own[i]);
      EXPECT_EQ(faces[i]->Enabled(), enabled);
    }
  }
};

// Goes through the choice in order of priority, then repeats it with a linkless image, a destroyed
// signage and a destroyed controller.
TEST_F(MovieTest, TheMovieTheSignageOrTheTargetsOwnMaterials) {
  world.Step();  // recorded, and hidden until there is a picture
  EXPECT_EQ(movie.OriginalMaterials(), own);
  ExpectOwn(false);

  movie.SetMaterialAvailable(true);
  ExpectFaces(movie.GetMaterial(), true);
  auto& signage = world.CreateObject("Signage").AddComponent<TestSignage>();
  signage.image = std::make_shared<Material>("Poster");
  signage.link = "https://example.test/event";
  movie.SignageChangeHandler(signage);  // the movie still wins
  ExpectFaces(movie.GetMaterial(), true);

  movie.SetMaterialAvailable(false);  // the movie is lost: the signage stands in, with its link
  ExpectFaces(signage.image, true);
  movie.SetMaterialAvailable(true);
  ExpectFaces(movie.GetMaterial(), true);

  // Changing the image alone tells the controller nothing; the next availability change reads it.
  signage.image = nullptr;  // neither: the own materials, hidden
  movie.SetMaterialAvailable(false);
  ExpectOwn(false);
  // In order: movie available, signage bound behind the movie, movie lost with a linked signage,
  // movie back, and neither there. Only the third shows something with a link.
  EXPECT_EQ(links, (std::vector<bool>{false, false, true, false, false}));

  signage.image = std::make_shared<Material>("Poster 2");
  signage.link.clear();
  movie.SignageChangeHandler(signage);
  ExpectFaces(signage.image, true);
  EXPECT_EQ(links.back(), false);                 // an image without a link
  world.DestroyImmediate(signage.sceneObject());  // a signage gone is no longer bound
  // Switching availability on and off makes the controller choose again, now without the destroyed
  // signage.
  movie.SetMaterialAvailable(true);
  movie.SetMaterialAvailable(false);
  ExpectOwn(false);

  movie.SetMaterialAvailable(true);
  // Destroyed while the movie is showing, so the faces must change both material and enabled
  // state.
  world.DestroyImmediate(movie);  // the originals come back
  ExpectOwn(false);
}

// The flag must be set before the first step, which would otherwise hide the targets.
TEST_F(MovieTest, UseOriginalMaterialKeepsTheTargetsShown) {
  movie.useOriginalMaterial = true;
  world.Step();
  ExpectOwn(true);
  movie.SetMaterialAvailable(true);
  movie.SetMaterialAvailable(false);
  ExpectOwn(true);
  // One event for the movie coming and one for its loss; falling back to the own materials reports
  // no link.
  EXPECT_EQ(links, (std::vector<bool>{false, false}));
  movie.SetMaterialAvailable(true);
  // Destroys the controller's whole object; the faces are separate objects and stay to be checked.
  world.DestroyImmediate(screen);
  ExpectOwn(true);
}

// The count grows by 0 over three steps with no face seen, by 3 over three steps with one seen,
// and by 1 in a step with both seen.
TEST_F(MovieTest, WhenVisibleTheNativePlayerIsToldOnlyWhileATargetIsSeen) {
  movie.renderMode = MovieRenderMode::WhenVisible;
  world.StepFrames(3);
  EXPECT_EQ(movie.WillRenderCount(), 0);
  // The second face is used first, so a check of the first target alone would fail here.
  faces[1]->SetVisible(true);
  world.StepFrames(3);
  EXPECT_EQ(movie.WillRenderCount(), 3);
  faces[0]->SetVisible(true);  // two seen: still one notification a step
  world.Step();
  EXPECT_EQ(movie.WillRenderCount(), 4);
  movie.SetRendererOwnerDriven(true);  // a renderer owner does it instead
  world.Step();
  EXPECT_EQ(movie.WillRenderCount(), 4);

  // The owner-driven flag is still set, yet this mode counts one step, from 4 to 5.
  movie.renderMode = MovieRenderMode::Always;  // the base's own modes
  world.Step();
  EXPECT_EQ(movie.WillRenderCount(), 5);
  movie.renderMode = MovieRenderMode::Never;
  world.Step();
  EXPECT_EQ(movie.WillRenderCount(), 5);
}

// With an empty list the first frame fills `targets` with the renderer found on the same object,
// then hides it as it would a listed one.
TEST(MovieControllerMultiTest, WithoutTargetsItDrivesItsOwnRenderer) {
  World world;
  SceneObject& o = world.CreateObject("Screen");
  auto& renderer = o.AddComponent<Renderer>();
  auto panel = std::make_shared<Material>("Panel");
  renderer.SetSharedMaterial(panel);
  auto& movie = o.AddComponent<MovieControllerMulti>();
  world.Step();
  ASSERT_EQ(movie.targets.size(), 1u);
  EXPECT_EQ(movie.targets[0].Get(), &renderer);
  EXPECT_FALSE(renderer.Enabled());
  movie.SetMaterialAvailable(true);
  EXPECT_EQ(renderer.SharedMaterial(), movie.GetMaterial());
}

// The first pass lists a null beside a valid renderer; the second lists nothing on an object that
// has no renderer. Both end with the controller destroyed in its first step.
TEST(MovieControllerMultiTest, AMissingTargetRemovesTheControllerBeforeItPlays) {
  World world;
  SceneObject& face = world.CreateObject("Face");
  auto& renderer = face.AddComponent<Renderer>();
  auto panel = std::make_shared<Material>("Panel");
  renderer.SetSharedMaterial(panel);
  for (bool ownRendererMissing : {false, true}) {
    SceneObject& o = world.CreateObject("Screen");
    // The reference turns false when the controller removes itself, where a plain pointer would
    // dangle.
    Ref<MovieControllerMulti> movie = &o.AddComponent<MovieControllerMulti>();
    if (!ownRendererMissing) movie->targets = {&renderer, nullptr};
    world.Step();
    EXPECT_FALSE(movie);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "a render target is missing"));
    EXPECT_TRUE(renderer.Enabled());  // untouched
    EXPECT_EQ(renderer.SharedMaterial(), panel);
    // Cleared so that the second pass must log its own error to succeed.
    world.Log().Clear();
  }
}

}  // namespace
}  // namespace Util
