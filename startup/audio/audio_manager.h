#pragma once

// Background music and system sound effects, and the three user volumes (music, effects,
// video). A base track (the area's music) plays unless an event track plays over it; every
// change of track goes through one routine that waits for the end of the frame, so requests of
// one frame collapse into the last, and a track that already plays is not restarted. Counted
// suppressors lower the music while a video plays; a fade takes all audio out and back with the
// screen fades. Main thread only.
//
// Effective volumes: music = raw x BgmVolumeBias x FadeVolumeBias (written to the music source
// whenever one of them changes); effects and video = raw x FadeVolumeBias.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset_catalog.h"
#include "engine/audio.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "foundation/core/asset_references.h"
#include "foundation/core/singleton_component.h"
#include "startup/audio/system_se_set.h"

namespace Audio {

class AudioManager : public Util::SingletonComponent<AudioManager> {
 public:
  using VolumeChangeEvent = Zuq::Engine::Event<float>;
  using Token = VolumeChangeEvent::Token;

  static constexpr float BgmVolumeDefault = 0.8f;
  static constexpr float SeVolumeDefault = 0.8f;
  static constexpr float VideoVolumeDefault = 0.8f;
  static constexpr float FadeSpeedDefault = 1.0f;
  // Where music named by file name lives in the catalogue.
  static constexpr std::string_view kBgmPathPrefix = "Resources/Audio/Bgm/";
  // The stored settings.
  static constexpr std::string_view kBgmVolumeKey = "BgmVolume";
  static constexpr std::string_view kSeVolumeKey = "SeVolume";
  static constexpr std::string_view kVideoVolumeKey = "VideoVolume";

  // Scene settings.
  Zuq::Engine::Ref<Zuq::Engine::AudioSource> bgmAudioSource;
  Zuq::Engine::Ref<Zuq::Engine::AudioSource> systemSeAudioSource;
  Zuq::Engine::Ref<SystemSeSet> systemSeSet;
  float bgmVolumeSuppressionBias = 0.2f;

  // Raised with the effective volume.
  VolumeChangeEvent onSeVolumeChanged;
  VolumeChangeEvent onVideoVolumeChanged;

  // ---- volumes
  // Raw volumes are 0..1: a value outside is clamped, one that is not finite refused (logged).
  float BgmVolumeRaw() const { return bgmVolumeRaw_; }
  void SetBgmVolumeRaw(float value);
  float SeVolumeRaw() const { return seVolumeRaw_; }
  void SetSeVolumeRaw(float value);
  float VideoVolumeRaw() const { return videoVolumeRaw_; }
  void SetVideoVolumeRaw(float value);
  // The raw volume on a scale of 0..max, rounded half up.
  int GetBgmVolumeRawInInt(int max) const { return ToScale(bgmVolumeRaw_, max); }
  int GetSeVolumeRawInInt(int max) const { return ToScale(seVolumeRaw_, max); }
  int GetVideoVolumeRawInInt(int max) const { return ToScale(videoVolumeRaw_, max); }
  // raw = value / max; a max of 0 or less is refused (logged), nothing changes.
  void SetBgmVolumeRawInInt(int value, int max);
  void SetSeVolumeRawInInt(int value, int max);
  void SetVideoVolumeRawInInt(int value, int max);

  float BgmVolume() const { return bgmVolumeRaw_ * bgmVolumeBias_ * fadeVolumeBias_; }
  float SeVolume() const { return seVolumeRaw_ * fadeVolumeBias_; }
  float VideoVolume() const { return videoVolumeRaw_ * fadeVolumeBias_; }

  float BgmVolumeBias() const { return bgmVolumeBias_; }
  void SetBgmVolumeBias(float bias);
  float FadeVolumeBias() const { return fadeVolumeBias_; }
  // Updates the music and raises both volume events.
  void SetFadeVolumeBias(float bias);

  // Adds a listener and calls it at once with the current effective volume.
  Token AddOnSeVolumeChanged(std::function<void(float)> listener);
  void RemoveOnSeVolumeChanged(Token token) { onSeVolumeChanged.Remove(token); }
  Token AddOnVideoVolumeChanged(std::function<void(float)> listener);
  void RemoveOnVideoVolumeChanged(Token token) { onVideoVolumeChanged.Remove(token); }

  // Writes the three raw volumes to the stored settings and saves them.
  void SaveSettings();

  // ---- music
  const std::optional<Util::AssetReferenceAudioClip>& CurrentBaseAudioClipReference() const {
    return base_;
  }
  const std::optional<Util::AssetReferenceAudioClip>& CurrentEventAudioClipReference() const {
    return eventReference_;
  }
  const std::optional<std::string>& CurrentEventAudioClipFileName() const { return eventFileName_; }

  // The base becomes `reference` (an empty one: none); it plays, looping from 0, unless an event
  // track plays.
  void ChangeBaseBgm(const Util::AssetReferenceAudioClip& reference);
  // An event track by reference, or by file name under kBgmPathPrefix. An empty reference or
  // name ends the event track, if one plays, and goes back to the base.
  void PlayEventBgm(const Util::AssetReferenceAudioClip& reference, bool loop,
                    Zuq::Engine::TimeSpan offset = {});
  void PlayEventBgm(std::string_view fileName, bool loop, Zuq::Engine::TimeSpan offset = {});
  // Ends the event track and clears the base: the music stops.
  void StopBgm();
  // Moves the music to `offset` of its clip (0 for a negative one); past the end a looping
  // source wraps and another goes to its last sample. Nothing without a clip.
  void Seek(Zuq::Engine::TimeSpan offset);

  void PlaySystemSe(SystemSe systemSe);

  // Stops a running fade and starts one: FadeVolumeBias down by `fadeOutSpeed` a second to 0
  // (when above 0), then up by `fadeInSpeed` a second to 1 (when above 0).
  void StartFade(float fadeOutSpeed, float fadeInSpeed);

  // Lowers the music to bgmVolumeSuppressionBias while at least one is enabled.
  class BgmVolumeSuppressor {
   public:
    BgmVolumeSuppressor(AudioManager& manager, bool isEnabled);
    ~BgmVolumeSuppressor() { Dispose(); }
    BgmVolumeSuppressor(const BgmVolumeSuppressor&) = delete;
    BgmVolumeSuppressor& operator=(const BgmVolumeSuppressor&) = delete;

    bool IsEnabled() const { return isEnabled_; }
    void SetIsEnabled(bool enabled);
    void Dispose() { SetIsEnabled(false); }

   private:
    Zuq::Engine::Ref<AudioManager> manager_;
    bool isEnabled_ = false;
  };

  // What the music routine is doing, for tests and diagnostics.
  bool IsChangingTrack() const { return trackRoutineRunning_; }
  bool IsFading() const { return fadeRoutine_.IsRunning(); }

 protected:
  void OnWake() override;

 private:
  // A track: by catalogue reference, or by catalogue path; neither is silence.
  struct Track {
    std::optional<std::string> reference;  // asset id
    std::optional<std::string> path;
    bool IsSilence() const { return !reference && !path; }
    bool operator==(const Track&) const = default;
  };

  static int ToScale(float raw, int max);
  // A raw volume to store: clamped to 0..1; none (logged) when not finite.
  std::optional<float> Checked(float value, std::string_view what);
  void ApplyBgmVolume();
  void RaiseVolumeEvents();
  bool IsEventSet() const { return eventReference_ || eventFileName_; }
  void ChangeTrack(Track track, bool loop, Zuq::Engine::TimeSpan offset);
  void BackToBase();
  Zuq::Engine::Routine TrackChangeRoutine();
  void ReleasePlayingClip();
  Zuq::Engine::Routine FadeRoutine(float fadeOutSpeed, float fadeInSpeed);
  void AddSuppression();
  void RemoveSuppression();

  float bgmVolumeRaw_ = BgmVolumeDefault;
  float seVolumeRaw_ = SeVolumeDefault;
  float videoVolumeRaw_ = VideoVolumeDefault;
  float bgmVolumeBias_ = 1;
  float fadeVolumeBias_ = 1;
  int suppressors_ = 0;

  std::optional<Util::AssetReferenceAudioClip> base_;
  std::optional<Util::AssetReferenceAudioClip> eventReference_;
  std::optional<std::string> eventFileName_;

  Track lastLoaded_;
  Track next_;
  bool nextLoop_ = true;
  Zuq::Engine::TimeSpan nextOffset_{};
  std::uint64_t requests_ = 0;  // requests made, so the routine sees one made during a load
  bool trackRoutineRunning_ = false;
  Zuq::Engine::AudioClipLoad playingLoad_;  // the load whose clip is on the music source

  Zuq::Engine::RoutineHandle fadeRoutine_;
};

using BgmVolumeSuppressor = AudioManager::BgmVolumeSuppressor;

}  // namespace Audio
