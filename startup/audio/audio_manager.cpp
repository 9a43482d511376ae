/*
 * Plays the music and the system sounds and keeps their volumes. Volume setters store a checked
 * raw value, then write the product of its factors to the music source or raise it to listeners;
 * fades and suppressors change only the factors. Music calls settle which track is wanted and
 * leave it in next_ with a new request number. A single routine picks it up at the end of the
 * frame, lets go of the old clip, loads the new one and compares the request number again before
 * playing it.
 */
#include "startup/audio/audio_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/world.h"
#include "foundation/core/catalog_extensions.h"

namespace Audio {

namespace {

using Zuq::Engine::TimeSpan;

// Clears a flag when the routine that set it ends, however it ends.
struct RunningFlag {
  // Refers to the manager's own flag, which must outlive the routine's frame.
  bool& flag;
  explicit RunningFlag(bool& f) : flag(f) { flag = true; }
  ~RunningFlag() { flag = false; }
  // A copy would clear the flag when it went away, while the routine still ran.
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;
};

}  // namespace

// ---- volumes

void AudioManager::OnWake() {
  SingletonComponent::OnWake();
  if (!IsRegistered()) return;
  auto& prefs = world().Prefs();
  // Stored values are outside input too: what is not a finite number gives the default.
  auto stored = [&](std::string_view key, float fallback) {
    const float value = prefs.GetFloat(key, fallback);
    return std::isfinite(value) ? value : fallback;
  };
  // The setters also clamp, so a stored 1.7 becomes 1, and they pass the loaded volume on to the
  // source or the listeners at once.
  SetBgmVolumeRaw(stored(kBgmVolumeKey, BgmVolumeDefault));
  SetSeVolumeRaw(stored(kSeVolumeKey, SeVolumeDefault));
  SetVideoVolumeRaw(stored(kVideoVolumeKey, VideoVolumeDefault));
}

int AudioManager::ToScale(float raw, int max) {
  return static_cast<int>(static_cast<double>(raw) * max + 0.5);
}

std::optional<float> AudioManager::Checked(float value, std::string_view what) {
  // This test has to come before the clamp, which would hand a NaN through unchanged. Infinities
  // are refused here too, not clamped to an end.
  if (!std::isfinite(value)) {
    world().Log().Error("AudioManager: " + std::string(what) + " is not a number; kept as it was");
    return std::nullopt;
  }
  return std::clamp(value, 0.0f, 1.0f);
}

void AudioManager::SetBgmVolumeRaw(float value) {
  auto checked = Checked(value, "the music volume");
  if (!checked) return;
  bgmVolumeRaw_ = *checked;
  ApplyBgmVolume();
}

void AudioManager::SetSeVolumeRaw(float value) {
  auto checked = Checked(value, "the effect volume");
  if (!checked) return;
  seVolumeRaw_ = *checked;
  onSeVolumeChanged.Raise(SeVolume());
}

void AudioManager::SetVideoVolumeRaw(float value) {
  auto checked = Checked(value, "the video volume");
  if (!checked) return;
  videoVolumeRaw_ = *checked;
  onVideoVolumeChanged.Raise(VideoVolume());
}

namespace {
// value / max, or none (logged) for a scale that has no steps.
std::optional<float> FromScale(Zuq::Engine::World& world, int value, int max) {
  if (max <= 0) {
    world.Log().Error("AudioManager: a volume scale of 0.." + std::to_string(max) +
                      " has no steps; the volume is kept");
    return std::nullopt;
  }
  // Both sides are cast because an integer division would turn 7 of 10 into 0. A value outside the
  // scale is left to the setter, which clamps it.
  return static_cast<float>(value) / static_cast<float>(max);
}
}  // namespace

void AudioManager::SetBgmVolumeRawInInt(int value, int max) {
  if (auto raw = FromScale(world(), value, max)) SetBgmVolumeRaw(*raw);
}

void AudioManager::SetSeVolumeRawInInt(int value, int max) {
  if (auto raw = FromScale(world(), value, max)) SetSeVolumeRaw(*raw);
}

void AudioManager::SetVideoVolumeRawInInt(int value, int max) {
  if (auto raw = FromScale(world(), value, max)) SetVideoVolumeRaw(*raw);
}

void AudioManager::SetBgmVolumeBias(float bias) {
  bgmVolumeBias_ = bias;
  ApplyBgmVolume();
}

// This factor is part of all three effective volumes, so the music source and both groups of
// listeners have to hear of it.
void AudioManager::SetFadeVolumeBias(float bias) {
  fadeVolumeBias_ = std::clamp(bias, 0.0f, 1.0f);
  ApplyBgmVolume();
  RaiseVolumeEvents();
}

void AudioManager::ApplyBgmVolume() {
  // Without a source nothing is lost: the volume is computed from the stored factors again when a
  // track starts.
  if (auto* source = bgmAudioSource.Get()) source->volume = BgmVolume();
}

void AudioManager::RaiseVolumeEvents() {
  onSeVolumeChanged.Raise(SeVolume());
  onVideoVolumeChanged.Raise(VideoVolume());
}

// The listener must not be empty, since calling an empty std::function throws.
AudioManager::Token AudioManager::AddOnSeVolumeChanged(std::function<void(float)> listener) {
  Token token = onSeVolumeChanged.Add(listener);
  listener(SeVolume());
  return token;
}

AudioManager::Token AudioManager::AddOnVideoVolumeChanged(std::function<void(float)> listener) {
  Token token = onVideoVolumeChanged.Add(listener);
  listener(VideoVolume());
  return token;
}

// Only raw volumes are stored, so saving in the middle of a fade or a suppression does not keep
// the lowered level.
void AudioManager::SaveSettings() {
  auto& prefs = world().Prefs();
  prefs.SetFloat(kBgmVolumeKey, bgmVolumeRaw_);
  prefs.SetFloat(kSeVolumeKey, seVolumeRaw_);
  prefs.SetFloat(kVideoVolumeKey, videoVolumeRaw_);
  prefs.Save();
}

// ---- base and event music

void AudioManager::ChangeBaseBgm(const Util::AssetReferenceAudioClip& reference) {
  base_ = Util::CatalogExtensions::IsEmpty(reference)
              ? std::nullopt
              : std::optional<Util::AssetReferenceAudioClip>(reference);
  // While an event track is set the new base is only remembered; BackToBase picks it up when the
  // event ends.
  if (!IsEventSet()) BackToBase();
}

void AudioManager::PlayEventBgm(const Util::AssetReferenceAudioClip& reference, bool loop,
                                TimeSpan offset) {
  if (Util::CatalogExtensions::IsEmpty(reference)) {
    if (IsEventSet()) BackToBase();
    return;
  }
  // Reference and file name exclude each other: setting one clears the other, here and in the
  // overload below, so the getters never report two event tracks.
  eventReference_ = reference;
  eventFileName_.reset();
  ChangeTrack(Track{reference.AssetId(), std::nullopt}, loop, offset);
}

void AudioManager::PlayEventBgm(std::string_view fileName, bool loop, TimeSpan offset) {
  if (fileName.empty()) {
    if (IsEventSet()) BackToBase();
    return;
  }
  eventFileName_ = std::string(fileName);
  eventReference_.reset();
  ChangeTrack(Track{std::nullopt, std::string(kBgmPathPrefix) + std::string(fileName)}, loop,
              offset);
}

// With no base the track stays empty, which the routine takes as silence.
void AudioManager::BackToBase() {
  eventReference_.reset();
  eventFileName_.reset();
  Track track;
  if (base_) track.reference = base_->AssetId();
  ChangeTrack(std::move(track), true, {});
}

// The first call may ask for the old base, but the second replaces that request with silence
// before the routine can run again, so the old base is not loaded.
void AudioManager::StopBgm() {
  PlayEventBgm(Util::AssetReferenceAudioClip(), true);
  ChangeBaseBgm(Util::AssetReferenceAudioClip());
}

void AudioManager::ChangeTrack(Track track, bool loop, TimeSpan offset) {
  next_ = std::move(track);
  nextLoop_ = loop;
  nextOffset_ = offset;
  // Counted even when the routine already runs: before its load it simply reads the latest next_,
  // during a load it notices the changed number.
  ++requests_;
  if (!trackRoutineRunning_) StartRoutine(TrackChangeRoutine());
}

void AudioManager::ReleasePlayingClip() {
  if (auto* source = bgmAudioSource.Get()) {
    source->Stop();
    source->clip = nullptr;
  }
  // Released only after the source has stopped and dropped the clip, so the source never holds a
  // clip whose load was given back.
  Zuq::Engine::AssetCatalog::Of(world()).Release(playingLoad_);
  playingLoad_ = {};
}

Zuq::Engine::Routine AudioManager::TrackChangeRoutine() {
  RunningFlag running(trackRoutineRunning_);
  co_await Zuq::Engine::EndOfFrame{};
  // Only the track is compared, so a different loop flag or offset for the same track has no
  // effect here.
  if (next_ == lastLoaded_) co_return;  // asked for what plays: it is not restarted
  ReleasePlayingClip();
  if (next_.IsSilence()) {
    // Stopped: the same track asked for later plays again.
    lastLoaded_ = {};
    co_return;
  }
  auto& catalog = Zuq::Engine::AssetCatalog::Of(world());
  while (true) {
    // Emptying next_ means that whatever it holds after the load was asked for during the load.
    const Track track = std::exchange(next_, Track{});
    const bool loop = nextLoop_;
    const TimeSpan offset = nextOffset_;
    lastLoaded_ = track;
    // The number is needed because an empty next_ alone could mean either no new request or a
    // request for silence.
    const std::uint64_t requestsAtStart = requests_;
    Zuq::Engine::AudioClipLoad load =
        track.reference
            ? catalog.LoadAudioClipAsync(Util::AssetReferenceAudioClip(*track.reference))
            : catalog.LoadAudioClipAsync(*track.path);
    co_await load;
    const bool askedMeanwhile = requests_ != requestsAtStart;
    if (!load.Succeeded()) {
      // Nothing plays; the track is not taken for the one that plays, so asking again retries.
      lastLoaded_ = {};
      if (askedMeanwhile && !next_.IsSilence()) continue;
      co_return;
    }
    // Any newer request discards this load, even one for the same track. If A loads at request 3
    // and B is asked for as request 4, A is released and the loop loads B with B's loop flag and
    // offset.
    if (askedMeanwhile) {
      catalog.Release(load);
      if (!next_.IsSilence()) continue;
      // Silence asked for during the load wins: nothing plays.
      lastLoaded_ = {};
      co_return;
    }
    auto* source = bgmAudioSource.Get();
    if (!source) {
      world().Log().Error("AudioManager: no music source to play \"" + load.Key() + "\" on");
      catalog.Release(load);
      lastLoaded_ = {};
      co_return;
    }
    // Kept so that ReleasePlayingClip can give the load back when the track changes.
    playingLoad_ = load;
    source->clip = load.Result();
    source->loop = loop;
    source->volume = BgmVolume();
    // Must follow the clip and the loop flag, because Seek reads both from the source.
    Seek(offset);
    source->Play();
    co_return;
  }
}

// Ticks become whole milliseconds, then samples: 15,000,000 ticks are 1500 ms, or sample 66,150 at
// 44,100 Hz. In a clip of 44,100 samples a looping source goes to 22,050, another to 44,099.
void AudioManager::Seek(TimeSpan offset) {
  auto* source = bgmAudioSource.Get();
  Zuq::Engine::AudioClip* clip = source ? source->clip.Get() : nullptr;
  if (!clip) return;
  const std::int64_t milliseconds = std::max<std::int64_t>(offset.ticks, 0) / 10'000;
  std::int64_t sample = milliseconds * clip->frequency / 1000;
  // The test for a length above 0 also keeps the modulo from dividing by zero.
  if (clip->samples > 0 && sample >= clip->samples) {
    sample = source->loop ? sample % clip->samples : clip->samples - 1;
  }
  source->timeSamples = sample;
}

// ---- effects

void AudioManager::PlaySystemSe(SystemSe systemSe) {
  auto* source = systemSeAudioSource.Get();
  const SystemSeSet* set = systemSeSet.Get();
  // A negative value turns into a huge index, so the one bounds check below covers both ends.
  const auto index = static_cast<std::size_t>(systemSe);
  Zuq::Engine::AudioClip* clip =
      set && index < set->audioClips.size() ? set->audioClips[index].Get() : nullptr;
  if (!source || !clip) {
    world().Log().Warning("AudioManager: no clip or source for system sound " +
                          std::to_string(static_cast<std::int32_t>(systemSe)));
    return;
  }
  source->volume = SeVolume();
  source->PlayOneShot(*clip);
}

// ---- fade

void AudioManager::StartFade(float fadeOutSpeed, float fadeInSpeed) {
  // Two fades would both write the same factor each frame. The new one goes on from the value the
  // old one reached, without a jump.
  if (fadeRoutine_.IsRunning()) StopRoutine(fadeRoutine_);
  fadeRoutine_ = StartRoutine(FadeRoutine(fadeOutSpeed, fadeInSpeed));
}

// The speed is the change per second: at 2, going from 1 to 0 takes half a second. With no fade-in
// speed the factor stays where the first part left it. Stopping exactly at 0 and 1 is what ends
// the loops.
Zuq::Engine::Routine AudioManager::FadeRoutine(float fadeOutSpeed, float fadeInSpeed) {
  if (fadeOutSpeed > 0) {
    while (fadeVolumeBias_ > 0) {
      co_await Zuq::Engine::NextFrame{};
      SetFadeVolumeBias(
          std::max(0.0f, fadeVolumeBias_ - fadeOutSpeed * world().Time().DeltaSeconds()));
    }
  }
  if (fadeInSpeed <= 0) co_return;
  while (fadeVolumeBias_ < 1) {
    co_await Zuq::Engine::NextFrame{};
    SetFadeVolumeBias(
        std::min(1.0f, fadeVolumeBias_ + fadeInSpeed * world().Time().DeltaSeconds()));
  }
}

// ---- suppressors

void AudioManager::AddSuppression() {
  ++suppressors_;
  SetBgmVolumeBias(bgmVolumeSuppressionBias);
}

void AudioManager::RemoveSuppression() {
  if (suppressors_ <= 0) return;
  // The music comes back only with the last suppressor: from two to one the lowered factor stays.
  if (--suppressors_ == 0) SetBgmVolumeBias(1);
}

AudioManager::BgmVolumeSuppressor::BgmVolumeSuppressor(AudioManager& manager, bool isEnabled)
    : manager_(&manager) {
  SetIsEnabled(isEnabled);
}

// Acting only on a change lets each suppressor count at most once, so calling Dispose and then
// destroying it takes back one count, not two. The manager may be gone by then, in which case only
// the flag changes.
void AudioManager::BgmVolumeSuppressor::SetIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  AudioManager* manager = manager_.Get();
  if (!manager) return;
  if (enabled) {
    manager->AddSuppression();
  } else {
    manager->RemoveSuppression();
  }
}

}  // namespace Audio
