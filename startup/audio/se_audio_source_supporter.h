#pragma once

// Keeps an effect source's volume at its own level times the effective effect volume.

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"

namespace Audio {

class AudioManager;

class SeAudioSourceSupporter : public Zuq::Engine::Component {
 public:
  float OwnLevel() const { return ownLevel_; }

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void Apply(float seVolume);

  Zuq::Engine::Ref<Zuq::Engine::AudioSource> source_;
  float ownLevel_ = 1;
  Zuq::Engine::Ref<AudioManager> manager_;
  Zuq::Engine::Event<float>::Token token_ = 0;
};

}  // namespace Audio
