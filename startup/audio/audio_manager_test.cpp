// The audio manager on a 60 fps frame clock: volumes and their stored settings, base and event
// music through the one track-change routine, seeking, suppressors, the fade, system effects and
// effect sources.

#include "startup/audio/audio_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/world.h"
#include "startup/audio/se_audio_source_supporter.h"

namespace Audio {
namespace {

using Util::AssetReferenceAudioClip;
using Zuq::Engine::AudioClip;
using Zuq::Engine::AudioSource;
using Zuq::Engine::LoadProfile;
using Zuq::Engine::LogLevel;
using Zuq::Engine::TimeSpan;

// Comes to 2,880,000, so the last sample of a clip is 2,879,999, the stop value the seek test
// expects.
constexpr std::int64_t kMinute = 60 * 48000;  // samples of a 60 s clip at 48 kHz

class AudioManagerTest : public ::testing::Test {
 public:
  AudioManagerTest() : catalog(Zuq::Engine::AssetCatalog::Of(world)) {
    for (const char* key : {"Bgm/Hall", "Bgm/Street", "Bgm/Event", "Resources/Audio/Bgm/Fanfare"}) {
      catalog.AddAudioClip(key, {48000, kMinute, 2});
    }
    // This load lasts three frames, which gives a test time to ask for something else while it is
    // still running. The load of the next clip fails after one frame.
    catalog.AddAudioClip("Bgm/Slow", {48000, kMinute, 2}, LoadProfile{3, {}});
    catalog.AddAudioClip("Bgm/Broken", {48000, kMinute, 2}, LoadProfile{1, "missing bundle"});
  }

  // Stored settings have to be in the world's preferences before this is called, because a test
  // reads the volumes straight from the manager without stepping a frame.
  AudioManager& Make() {
    auto& object = world.CreateObject("Audio");
    auto& bgm = world.CreateObject("Bgm", &object.transform()).AddComponent<AudioSource>();
    auto& se = world.CreateObject("Se", &object.transform()).AddComponent<AudioSource>();
    auto& manager = object.AddComponent<AudioManager>();
    manager.bgmAudioSource = bgm;
    manager.systemSeAudioSource = se;
    return manager;
  }

  AudioSource& Bgm(AudioManager& m) { return *m.bgmAudioSource; }
  // Gives an empty string both without a clip and with a clip that is not playing, so comparing
  // with "" checks for silence.
  std::string Playing(AudioManager& m) {
    AudioClip* clip = Bgm(m).clip.Get();
    return clip && Bgm(m).IsPlaying() ? clip->Name() : "";
  }

  // Declared before the catalogue because members are initialised in this order and the
  // constructor gets the catalogue from the world.
  Zuq::Engine::World world;
  Zuq::Engine::AssetCatalog& catalog;
};

TEST_F(AudioManagerTest, RawVolumesOnAnIntegerScaleAndTheirStoredSettings) {
  // One value above the range, one that is no number and one below zero, each stored before the
  // manager exists.
  world.Prefs().SetFloat("BgmVolume", 1.7f);
  world.Prefs().SetFloat("SeVolume", std::numeric_limits<float>::quiet_NaN());
  world.Prefs().SetFloat("VideoVolume", -0.5f);
  AudioManager& m = Make();
  EXPECT_FLOAT_EQ(m.BgmVolumeRaw(), 1.0f) << "a stored value is clamped";
  EXPECT_FLOAT_EQ(m.SeVolumeRaw(), 0.8f) << "a stored value that is no number gives the default";
  EXPECT_FLOAT_EQ(m.VideoVolumeRaw(), 0.0f);

  struct Case {
    float raw;
    int max;
    int scaled;
  };
  // The scaled value rounds to the nearest step and does not truncate: 0.85 of 10 is 8.5 and gives
  // 9, 0.84 gives 8.4 and so 8, and 0.5 of 3 is 1.5 and gives 2.
  for (const Case& c : {Case{0.8f, 10, 8}, Case{0.85f, 10, 9}, Case{0.84f, 10, 8},
                        Case{1.0f, 10, 10}, Case{0.0f, 10, 0}, Case{0.5f, 3, 2}}) {
    m.SetBgmVolumeRaw(c.raw);
    EXPECT_EQ(m.GetBgmVolumeRawInInt(c.max), c.scaled) << c.raw << " of " << c.max;
  }
  m.SetSeVolumeRawInInt(3, 10);
  EXPECT_FLOAT_EQ(m.SeVolumeRaw(), 0.3f);
  m.SetSeVolumeRawInInt(5, 0);
  EXPECT_FLOAT_EQ(m.SeVolumeRaw(), 0.3f) << "a scale without steps changes nothing";
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "0..0"));
  // 15 of 10 would be 1.5, so the result is held at 1.
  m.SetSeVolumeRawInInt(15, 10);
  EXPECT_FLOAT_EQ(m.SeVolumeRaw(), 1.0f);
  // The video volume is already 0 here, so the check shows that infinity is not clamped to full
  // volume.
  m.SetVideoVolumeRaw(std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(m.VideoVolumeRaw(), 0.0f);

  // The effect volume is left at the 1.0 set above, which is why the saved value expected below is
  // 1.0.
  m.SetBgmVolumeRaw(0.5f);
  m.SetVideoVolumeRaw(0.25f);
  m.SaveSettings();
  EXPECT_FLOAT_EQ(world.Prefs().GetFloat("BgmVolume"), 0.5f);
  EXPECT_FLOAT_EQ(world.Prefs().GetFloat("SeVolume"), 1.0f);
  EXPECT_FLOAT_EQ(world.Prefs().GetFloat("VideoVolume"), 0.25f);
  EXPECT_GE(world.Prefs().SaveCount(), 1);
}

TEST_F(AudioManagerTest, VolumeListenersHearTheEffectiveVolumeAtOnceAndUntilRemoved) {
  AudioManager& m = Make();
  std::vector<float> video, se;
  auto token = m.AddOnVideoVolumeChanged([&](float v) { video.push_back(v); });
  m.AddOnSeVolumeChanged([&](float v) { se.push_back(v); });
  // The listener has been called during its registration, with the default of 0.8, before any
  // volume changed.
  EXPECT_EQ(video, std::vector<float>{0.8f});
  m.SetVideoVolumeRaw(0.5f);
  m.SetFadeVolumeBias(0.5f);
  // The effective volume is the raw volume times the fade bias: 0.5 * 0.5 gives the last 0.25. The
  // effect listener hears only two values because the change of the video volume does not concern
  // it.
  EXPECT_EQ(video, (std::vector<float>{0.8f, 0.5f, 0.25f}));
  EXPECT_EQ(se, (std::vector<float>{0.8f, 0.4f}));
  m.RemoveOnVideoVolumeChanged(token);
  m.SetVideoVolumeRaw(1.0f);
  EXPECT_EQ(video.size(), 3u);
  EXPECT_FLOAT_EQ(Bgm(m).volume, 0.4f) << "music follows the fade bias";
}

TEST_F(AudioManagerTest, TwoSuppressorsHoldTheMusicDownUntilBothAreOff) {
  AudioManager& m = Make();
  {
    BgmVolumeSuppressor video(m, true);
    BgmVolumeSuppressor second(m, false);
    // One suppressor of the two is enabled, and that alone brings the bias to 0.2.
    EXPECT_FLOAT_EQ(m.BgmVolumeBias(), 0.2f);
    EXPECT_FLOAT_EQ(Bgm(m).volume, 0.8f * 0.2f);
    second.SetIsEnabled(true);
    second.SetIsEnabled(true);  // the same value again counts nothing
    // From here only the second suppressor holds the music down. The bias stays at 0.2 as long as
    // at least one is enabled; it is not multiplied per suppressor.
    video.SetIsEnabled(false);
    EXPECT_FLOAT_EQ(m.BgmVolumeBias(), 0.2f);
    // Had the repeated enable above been counted twice, one hold would remain after this and the
    // bias would not return to 1.
    second.Dispose();
    EXPECT_FLOAT_EQ(m.BgmVolumeBias(), 1.0f);
    // Enabled again so that the end of the scope has a suppression to undo.
    video.SetIsEnabled(true);
  }
  EXPECT_FLOAT_EQ(m.BgmVolumeBias(), 1.0f) << "a suppressor that goes is disabled";
  EXPECT_FLOAT_EQ(Bgm(m).volume, 0.8f);
}

TEST_F(AudioManagerTest, TheFadeTakesEverythingOutAndStaysOutUntilFadedBackIn) {
  AudioManager& m = Make();
  std::vector<float> se;
  m.onSeVolumeChanged.Add([&](float v) { se.push_back(v); });
  // The two numbers act as rates per second for fading out and in, and 0 leaves that direction
  // out. At rate 1 the way from 1 to 0 takes 60 frames, so the checks sit at 59 and 61.
  m.StartFade(1, 0);
  world.StepFrames(59);
  EXPECT_GT(m.FadeVolumeBias(), 0.0f);
  world.StepFrames(2);
  EXPECT_FLOAT_EQ(m.FadeVolumeBias(), 0.0f);
  EXPECT_FLOAT_EQ(m.SeVolume(), 0.0f);
  EXPECT_FLOAT_EQ(m.VideoVolume(), 0.0f);
  EXPECT_FLOAT_EQ(Bgm(m).volume, 0.0f);
  // Two more seconds show that the bias rests at 0 once the fade has ended.
  world.StepFrames(120);
  EXPECT_FLOAT_EQ(m.FadeVolumeBias(), 0.0f) << "no fade-in was asked for";
  EXPECT_FALSE(m.IsFading());
  EXPECT_GE(se.size(), 60u) << "each step raises the volume events";

  m.StartFade(0, 1);
  world.StepFrames(59);
  EXPECT_LT(m.FadeVolumeBias(), 1.0f);
  world.StepFrames(2);
  EXPECT_FLOAT_EQ(m.FadeVolumeBias(), 1.0f);
  EXPECT_FLOAT_EQ(Bgm(m).volume, 0.8f);

  // A new fade replaces a running one.
  m.StartFade(1, 0);
  world.StepFrames(30);
  // Thirty frames at rate 1 have left the bias near 0.5. At rate 2 the missing 0.5 takes a quarter
  // of a second, 15 frames, so 16 are enough only if the new fade starts from the current bias and
  // the old one no longer runs.
  m.StartFade(0, 2);
  world.StepFrames(16);
  EXPECT_FLOAT_EQ(m.FadeVolumeBias(), 1.0f);
}

TEST_F(AudioManagerTest, AnEventTrackPlaysOverTheBaseAndEndsOnTheNewBaseFromItsStart) {
  AudioManager& m = Make();
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Hall"));
  world.StepFrames(3);
  EXPECT_EQ(Playing(m), "Hall");
  EXPECT_TRUE(Bgm(m).loop);

  m.PlayEventBgm(AssetReferenceAudioClip("Bgm/Event"), false);
  world.StepFrames(3);
  EXPECT_EQ(Playing(m), "Event");
  EXPECT_FALSE(Bgm(m).loop);
  // The new base is recorded at once, as the reference check below shows, but is not heard until
  // the event music ends.
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Street"));
  world.StepFrames(30);
  EXPECT_EQ(Playing(m), "Event") << "a new base does not interrupt the event music";
  // Thirty frames of 800 samples are 24,000, so a position beyond that shows the event track ran
  // on without a restart.
  EXPECT_GT(Bgm(m).timeSamples, 24000);
  EXPECT_EQ(m.CurrentBaseAudioClipReference()->AssetId(), "Bgm/Street");

  // An empty reference is the request to end the event music and return to the base.
  m.PlayEventBgm(AssetReferenceAudioClip(), false);
  EXPECT_FALSE(m.CurrentEventAudioClipReference());
  world.StepFrames(2);
  EXPECT_EQ(Playing(m), "Street");
  EXPECT_TRUE(Bgm(m).loop);
  // A frame at 60 fps is 48000 / 60 = 800 samples, so after two steps at most one frame of the
  // base has been played.
  EXPECT_LE(Bgm(m).timeSamples, 800) << "from its start";
  EXPECT_EQ(catalog.AudioClipRefCount("Bgm/Event"), 0) << "the event clip was released";

  // By file name, under the music folder of the catalogue.
  m.PlayEventBgm("Fanfare", true, TimeSpan::FromSeconds(2));
  world.StepFrames(2);
  EXPECT_EQ(Playing(m), "Fanfare");
  EXPECT_EQ(m.CurrentEventAudioClipFileName(), "Fanfare");
  // The start offset of 2 s is 2 * 48000 = 96,000 samples.
  EXPECT_GE(Bgm(m).timeSamples, 96000);
  // An empty file name ends the event music just as an empty reference does.
  m.PlayEventBgm("", true);
  world.StepFrames(2);
  EXPECT_EQ(Playing(m), "Street");
}

TEST_F(AudioManagerTest, RequestsOfOneFrameLoadOneClipAndThePlayingTrackIsNotRestarted) {
  AudioManager& m = Make();
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Hall"));
  // Replaces the request above before any frame has run, so the first clip must never be loaded.
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Street"));
  world.StepFrames(3);
  EXPECT_EQ(catalog.AudioClipLoadCount("Bgm/Hall"), 0);
  EXPECT_EQ(catalog.AudioClipLoadCount("Bgm/Street"), 1);
  EXPECT_EQ(Playing(m), "Street");

  world.StepFrames(60);
  // The position is taken after a second of play, so a restart within the next three frames would
  // show as a smaller number.
  const std::int64_t before = Bgm(m).timeSamples;
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Street"));
  world.StepFrames(3);
  EXPECT_EQ(catalog.AudioClipLoadCount("Bgm/Street"), 1);
  EXPECT_GT(Bgm(m).timeSamples, before) << "not restarted";

  // After a stop the same track plays again.
  m.StopBgm();
  world.StepFrames(2);
  EXPECT_EQ(Bgm(m).clip.Get(), nullptr);
  EXPECT_FALSE(Bgm(m).IsPlaying());
  // Stopping must also give back the clip, or the catalogue would keep counting a user of it.
  EXPECT_EQ(catalog.AudioClipRefCount("Bgm/Street"), 0);
  EXPECT_FALSE(m.CurrentBaseAudioClipReference());
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Street"));
  world.StepFrames(3);
  EXPECT_EQ(Playing(m), "Street");
}

TEST_F(AudioManagerTest, SilenceAskedDuringALoadWinsAndAFailedLoadIsTriedAgain) {
  AudioManager& m = Make();
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Slow"));
  world.Step();  // the load starts at the end of this frame and takes three more
  world.Step();
  m.StopBgm();
  // More frames than the load still needs, so the clip would be playing by now if the stop had
  // been forgotten when the load finished.
  world.StepFrames(5);
  EXPECT_EQ(Playing(m), "");
  EXPECT_FALSE(m.IsChangingTrack());
  // The clip whose load was overtaken must not stay referenced.
  EXPECT_EQ(catalog.AudioClipRefCount("Bgm/Slow"), 0);

  // A track asked for during a load replaces it.
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Slow"));
  world.StepFrames(2);
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Hall"));
  world.StepFrames(6);
  EXPECT_EQ(Playing(m), "Hall");
  EXPECT_EQ(catalog.AudioClipRefCount("Bgm/Slow"), 0);

  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Broken"));
  world.StepFrames(3);
  EXPECT_EQ(Playing(m), "");
  // The same reference again is not skipped, unlike the request for a track that is already
  // playing, because the first attempt left nothing playing.
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Broken"));
  world.StepFrames(3);
  EXPECT_EQ(catalog.AudioClipLoadCount("Bgm/Broken"), 2) << "a failed track is tried again";
}

TEST_F(AudioManagerTest, SeekTakesWholeMillisecondsAndWrapsOrStopsAtTheLastSample) {
  AudioManager& m = Make();
  m.Seek(TimeSpan::FromSeconds(5));  // no clip: nothing
  m.ChangeBaseBgm(AssetReferenceAudioClip("Bgm/Hall"));
  world.StepFrames(2);
  ASSERT_EQ(Playing(m), "Hall");
  struct Case {
    TimeSpan offset;
    bool loop;
    std::int64_t sample;
  };
  // With a 60 s clip, 90 s wraps to 30 s, or 30 * 48000 = 1,440,000, when looping and stops at the
  // last sample otherwise. A tick is 100 ns, so 12,345,678 ticks are 1234.5678 ms; cut to 1234 ms
  // they give 1234 * 48 = 59,232, where the uncut time would give 59,259. A negative offset goes
  // to 0 and does not wrap back from the end.
  const Case cases[] = {
      {TimeSpan::FromSeconds(90), true, 1'440'000},
      {TimeSpan::FromSeconds(90), false, 2'879'999},
      {TimeSpan::FromSeconds(60), true, 0},
      {TimeSpan::FromTicks(12'345'678), true, 59'232},  // 1234 ms
      {TimeSpan::FromSeconds(-3), true, 0},
  };
  for (const Case& c : cases) {
    // Set on the source itself, since Seek decides between wrapping and stopping by the source's
    // loop flag.
    Bgm(m).loop = c.loop;
    m.Seek(c.offset);
    EXPECT_EQ(Bgm(m).timeSamples, c.sample) << c.offset.ticks << (c.loop ? " looping" : "");
  }
}

TEST_F(AudioManagerTest, SystemEffectsPlayOnceAtTheEffectVolume) {
  AudioManager& m = Make();
  auto& set = world.LoadSettingsAsset<SystemSeSet>("SystemSeSet");
  std::vector<Zuq::Engine::AudioClipLoad> loads;
  for (const char* key : {"Bgm/Hall", "Bgm/Street", "Bgm/Event"}) {
    loads.push_back(catalog.LoadAudioClipAsync(key));
  }
  world.Step();
  // The order of the keys fixes the index of each clip, so Wrong, with value 2, plays the third
  // one, "Event".
  for (auto& load : loads) set.audioClips.push_back(load.Result());
  m.systemSeSet = set;
  m.SetSeVolumeRaw(0.5f);
  m.PlaySystemSe(SystemSe::Wrong);
  const auto& shots = m.systemSeAudioSource->OneShots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].clip->Name(), "Event");
  EXPECT_FLOAT_EQ(m.systemSeAudioSource->volume, 0.5f);
  // The set holds three clips, so index 7 has none: the call adds no shot and leaves a warning.
  m.PlaySystemSe(static_cast<SystemSe>(7));
  EXPECT_EQ(m.systemSeAudioSource->OneShotCount(), 1);
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "system sound 7"));
}

TEST_F(AudioManagerTest, AnEffectSourceFollowsTheEffectVolumeAtItsOwnLevel) {
  AudioManager& m = Make();
  auto& object = world.CreateObject("Door");
  auto& source = object.AddComponent<AudioSource>();
  // Set before the supporter is added, so that its OnWake finds 0.5 as the source's own level.
  source.volume = 0.5f;
  source.SetEnabled(false);
  object.AddComponent<SeAudioSourceSupporter>();
  world.Step();
  EXPECT_TRUE(source.Enabled());
  EXPECT_FLOAT_EQ(source.volume, 0.4f);
  m.SetSeVolumeRaw(0.5f);
  // Computed from the own level, 0.5 * 0.5. Scaling the current 0.4 instead would give 0.2.
  EXPECT_FLOAT_EQ(source.volume, 0.25f);
  // Compared relative to this count, so the test does not depend on how many other listeners the
  // manager has.
  const auto listeners = m.onSeVolumeChanged.ListenerCount();
  world.Destroy(object);
  world.Step();
  EXPECT_EQ(m.onSeVolumeChanged.ListenerCount(), listeners - 1);
}

}  // namespace
}  // namespace Audio
