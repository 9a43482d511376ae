#pragma once

// Transitions that must not be watched run as routines behind a full-screen fade. Fade is a
// persistent singleton with a queue of such routines: it switches input off, closes every
// window, fades the screen (and, when asked, the sound) out, runs the queued routines one after
// the other, and fades back in. A routine queued while the screen fades in stops the fade-in and
// the screen fades out again from where it was. A window that a queued routine opens holds input
// on while it is open (control input's master switch is held by count). Main thread only.

#include <deque>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/rect_transform.h"
#include "foundation/core/singleton_component.h"

namespace Fading {

class Fade : public Util::SingletonComponent<Fade> {
 public:
  static constexpr float FadeSpeedDefault = 1.0f;

  // Made on first use when the scene has none: the canvas, its full-screen image and a loading
  // icon under it.
  Zuq::Engine::Ref<Zuq::Engine::Canvas> canvas;
  Zuq::Engine::Ref<Zuq::Engine::Image> image;

  // Queues `routine` on the fade (made on first use) and sets the four speeds, in alpha per
  // second: 0 is at once for the screen and no fade for the audio.
  static void StartFade(Zuq::Engine::Routine routine, float fadeOutSpeed = FadeSpeedDefault,
                        float fadeInSpeed = FadeSpeedDefault, float fadeOutSpeedForAudio = 0,
                        float fadeInSpeedForAudio = 0);
  // True while the main routine runs.
  static bool IsRunning();

  void Set(Zuq::Engine::Routine routine, float fadeOutSpeed, float fadeInSpeed,
           float fadeOutSpeedForAudio, float fadeInSpeedForAudio);
  bool IsMainRoutineRunning() const { return currentRoutine_.IsRunning(); }
  // The fade level (the image's alpha).
  float Level() const { return level_; }
  std::size_t QueuedCount() const { return queue_.size(); }

 protected:
  void OnWake() override;

 private:
  Zuq::Engine::Routine MainRoutine();
  void ShowCanvas(bool shown);
  void Apply(float level);
  void BuildCanvas();

  std::deque<Zuq::Engine::Routine> queue_;
  Zuq::Engine::RoutineHandle currentRoutine_;
  float fadeOutSpeed_ = FadeSpeedDefault;
  float fadeInSpeed_ = FadeSpeedDefault;
  float fadeOutSpeedForAudio_ = 0;
  float fadeInSpeedForAudio_ = 0;
  float level_ = 0;
};

}  // namespace Fading
