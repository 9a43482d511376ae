// Audio as data: clips loaded from the catalogue over frames, and sources that advance on the
// frame clock, wrap when looping and stop at the end otherwise.

#include "engine/audio.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_catalog.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

// `world` is declared before `catalog` because the catalogue reference is obtained from it in the
// constructor.
class AudioTest : public ::testing::Test {
 public:
  AudioTest() : catalog(AssetCatalog::Of(world)) {
    // One second at 48 kHz: 800 samples a frame at 60 frames per second.
    catalog.AddAudioClip("Resources/Audio/Bgm/Hall", {48000, 48000, 2}, LoadProfile{3, {}});
    catalog.AddAudioClip("Resources/Audio/Bgm/Broken", {48000, 48000, 2}, LoadProfile{1, "gone"});
  }

  // Three steps match the three-frame profile that Hall was registered with. The check is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  AudioClip& Loaded(const std::string& key) {
    AudioClipLoad load = catalog.LoadAudioClipAsync(key);
    world.StepFrames(3);
    EXPECT_TRUE(load.Succeeded()) << key;
    loads.push_back(load);
    return *load.Result();
  }

  World world;
  AssetCatalog& catalog;
  std::vector<AudioClipLoad> loads;
};

// Two loads of one key share a single clip but count as two references, so the clip must outlive
// the first release and end with the second.
TEST_F(AudioTest, AClipLoadsByReferenceOrPathInItsLastFrameAndGoesWithItsLastReference) {
  AudioClipLoad byReference =
      catalog.LoadAudioClipAsync(AssetReferenceT<AudioClip>("Resources/Audio/Bgm/Hall"));
  AudioClipLoad byPath = catalog.LoadAudioClipAsync("Resources/Audio/Bgm/Hall");
  // One frame short of the three in the profile, so the load must still be pending; the next step
  // completes it.
  world.StepFrames(2);
  EXPECT_FALSE(byReference.IsDone());
  world.Step();
  ASSERT_TRUE(byReference.Succeeded());
  ASSERT_TRUE(byPath.Succeeded());
  EXPECT_EQ(byReference.Result(), byPath.Result());
  EXPECT_EQ(byPath.Result()->Name(), "Hall");
  EXPECT_EQ(byPath.Result()->frequency, 48000);
  EXPECT_EQ(byPath.Result()->samples, 48000);
  EXPECT_DOUBLE_EQ(byPath.Result()->Length(), 1.0);
  EXPECT_EQ(catalog.AudioClipRefCount("Resources/Audio/Bgm/Hall"), 2);
  EXPECT_EQ(catalog.AudioClipLoadCount("Resources/Audio/Bgm/Hall"), 2);

  auto& source = world.CreateObject("Bgm").AddComponent<AudioSource>();
  source.clip = byPath.Result();
  catalog.Release(byReference);
  // If a repeated release counted again, it would take the reference that byPath holds, and the
  // source's clip would already be gone in the next check.
  catalog.Release(byReference);  // once only
  EXPECT_TRUE(source.clip);
  catalog.Release(byPath);
  EXPECT_EQ(catalog.AudioClipRefCount("Resources/Audio/Bgm/Hall"), 0);
  EXPECT_FALSE(source.clip) << "the clip goes with its last reference";
}

// An unknown key is done at once, without a frame step, and logs an error. The broken load fails
// with the text from its profile, and the load released before it finished must not succeed later.
TEST_F(AudioTest, FailedUnknownAndCancelledLoadsHoldNothing) {
  AudioClipLoad unknown = catalog.LoadAudioClipAsync("Resources/Audio/Bgm/None");
  EXPECT_TRUE(unknown.IsDone());
  EXPECT_FALSE(unknown.Succeeded());
  AudioClipLoad broken = catalog.LoadAudioClipAsync("Resources/Audio/Bgm/Broken");
  AudioClipLoad cancelled = catalog.LoadAudioClipAsync("Resources/Audio/Bgm/Hall");
  catalog.Release(cancelled);
  world.StepFrames(3);
  EXPECT_FALSE(broken.Succeeded());
  EXPECT_NE(broken.Error().find("gone"), std::string::npos);
  EXPECT_FALSE(cancelled.Succeeded());
  EXPECT_EQ(catalog.AudioClipRefCount("Resources/Audio/Bgm/Hall"), 0);
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "Resources/Audio/Bgm/None"));
}

// Each frame plays 48000 / 60 = 800 samples, so 30 frames reach 24000.
TEST_F(AudioTest, APlayingSourceAdvancesByFrequencyTimesFrameTimeAndWrapsOrStops) {
  AudioClip& clip = Loaded("Resources/Audio/Bgm/Hall");
  auto& source = world.CreateObject("Bgm").AddComponent<AudioSource>();
  source.Play();
  EXPECT_FALSE(source.IsPlaying()) << "nothing plays without a clip";

  source.clip = clip;
  source.loop = true;
  source.Play();
  world.StepFrames(30);
  EXPECT_EQ(source.timeSamples, 24000);
  world.StepFrames(40);  // 70 frames: 56000 samples, wrapped once
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.timeSamples, 8000);

  source.loop = false;
  // From 8000, 49 frames add 39200 and reach 47200, still inside the clip. The 50th reaches
  // exactly 48000, which already counts as the end.
  world.StepFrames(49);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.timeSamples, 47200);
  world.Step();
  EXPECT_FALSE(source.IsPlaying()) << "a source that does not loop stops at its end";
  EXPECT_EQ(source.timeSamples, 0);

  // 47999 is below the clip's 48000 samples, so Play keeps it instead of rewinding. One frame then
  // takes it to 48799, past the end.
  source.timeSamples = 47999;  // the last sample
  source.Play();
  EXPECT_EQ(source.timeSamples, 47999);
  world.Step();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.timeSamples, 0);
}

// The second one-shot starts 30 frames after the first, so they end 30 frames apart: at frame 60
// the first has played 48000 samples and is dropped while the second is at 24000. The count of
// started one-shots stays at 2 after both are gone.
TEST_F(AudioTest, OneShotsPlayBesideTheClipUntilTheyHavePlayedOut) {
  AudioClip& clip = Loaded("Resources/Audio/Bgm/Hall");
  auto& source = world.CreateObject("Se").AddComponent<AudioSource>();
  source.PlayOneShot(clip, 0.5f);
  world.StepFrames(30);
  source.PlayOneShot(clip);
  ASSERT_EQ(source.OneShots().size(), 2u);
  EXPECT_FLOAT_EQ(source.OneShots()[0].volumeScale, 0.5f);
  EXPECT_FALSE(source.IsPlaying()) << "one-shots are not the source's clip";
  world.StepFrames(30);
  EXPECT_EQ(source.OneShots().size(), 1u);
  world.StepFrames(30);
  EXPECT_TRUE(source.OneShots().empty());
  EXPECT_EQ(source.OneShotCount(), 2);
}

}  // namespace
}  // namespace Zuq::Engine
