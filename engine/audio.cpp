/*
 * Advances each source's play position from the world's frame time. The clip's position is kept as
 * whole samples plus a fraction in `carry_`, while one-shots keep a fractional position of their
 * own and ignore Play and Stop.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace Zuq::Engine {

AudioClip::AudioClip(std::string name, AudioClipData data)
    : frequency(data.frequency), samples(data.samples), channels(data.channels) {
  SetName(std::move(name));
}

double AudioClip::Length() const {
  return frequency > 0 ? static_cast<double>(samples) / frequency : 0.0;
}

void AudioSource::Play() {
  if (!clip) return;
  // A stopped source whose position was set at or past the end starts over from 0.
  if (!playing_ && timeSamples >= clip->samples) timeSamples = 0;
  playing_ = true;
}

void AudioSource::Stop() {
  playing_ = false;
  timeSamples = 0;
  carry_ = 0;
}

void AudioSource::PlayOneShot(AudioClip& oneShot, float volumeScale) {
  oneShots_.push_back(OneShot{Ref<AudioClip>(oneShot), volumeScale, 0});
  ++oneShotCount_;
}

void AudioSource::OnFrame() {
  const double dt = world().Time().deltaTime.TotalSeconds();
  if (playing_) {
    AudioClip* playingClip = clip.Get();
    if (!playingClip || playingClip->samples <= 0) {
      Stop();
    } else {
      // Only whole samples move on: at 16.75 samples a frame, the first frame adds 16 and carries
      // 0.75, the next adds 17 and carries 0.5.
      carry_ += playingClip->frequency * dt;
      const double whole = std::floor(carry_);
      carry_ -= whole;
      timeSamples = std::max<std::int64_t>(timeSamples, 0) + static_cast<std::int64_t>(whole);
      if (timeSamples >= playingClip->samples) {
        if (loop) {
          // The remainder also covers a frame longer than the whole clip.
          timeSamples %= playingClip->samples;
        } else {
          Stop();
        }
      }
    }
  }
  for (OneShot& shot : oneShots_) {
    if (AudioClip* c = shot.clip.Get()) shot.position += c->frequency * dt;
  }
  std::erase_if(oneShots_, [](const OneShot& shot) {
    const AudioClip* c = shot.clip.Get();
    return !c || shot.position >= static_cast<double>(c->samples);
  });
}

void AudioSource::OnDisabled() {
  Stop();
  oneShots_.clear();
}

}  // namespace Zuq::Engine
