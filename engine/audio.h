#pragma once

// Audio as data: clips that say how long they are, and sources that play them on the frame
// clock. Nothing reaches a sound device; what a listener would hear is what the fields say
// (which clip, at which sample, at which volume). Main thread only.
//
// Clips are a catalogue asset kind (engine/assets/asset_catalog.h): registered under a key,
// loaded by reference or by path over a settable number of frames, held by one reference per
// successful load and destroyed when the last reference is given back.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace Zuq::Engine {

// What a clip holds: its length in samples per channel at a sampling frequency.
struct AudioClipData {
  int frequency = 48000;     // samples per second
  std::int64_t samples = 0;  // per channel
  int channels = 2;
};

class AudioClip final : public Object {
 public:
  AudioClip(std::string name, AudioClipData data);
  // A destroyed clip reads empty through every handle.
  ~AudioClip() override { MarkDead(); }

  const int frequency;
  const std::int64_t samples;
  const int channels;

  // The length in seconds.
  double Length() const;
};

// Plays one clip at a time (`Play`, `Stop`, `timeSamples`) and any number of one-shots beside
// it. A playing source advances by frequency x frame time each frame while it is active and
// enabled; at the clip's end a looping source wraps, another stops and goes back to sample 0.
// A source that is disabled stops.
class AudioSource : public Component {
 public:
  struct OneShot {
    Ref<AudioClip> clip;
    float volumeScale = 1;
    double position = 0;  // samples played so far
  };

  Ref<AudioClip> clip;
  bool loop = false;
  float volume = 1;
  // The play position in samples of the clip. Written from outside, it takes effect as it is;
  // a value past the clip's end is taken as the end at the next frame.
  std::int64_t timeSamples = 0;

  // Plays the clip from the current sample (a stopped source from 0); nothing without a clip.
  void Play();
  // Stops and goes back to sample 0.
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Starts the clip once on top of whatever plays; kept in OneShots() until it has played out.
  void PlayOneShot(AudioClip& oneShot, float volumeScale = 1);
  const std::vector<OneShot>& OneShots() const { return oneShots_; }
  // Every one-shot ever started, in order: the source's record of what it played.
  int OneShotCount() const { return oneShotCount_; }

 protected:
  void OnFrame() override;
  void OnDisabled() override;

 private:
  bool playing_ = false;
  double carry_ = 0;  // the part of a sample played beyond timeSamples
  std::vector<OneShot> oneShots_;
  int oneShotCount_ = 0;
};

}  // namespace Zuq::Engine
