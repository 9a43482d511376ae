/*
 * Records the source's level on waking, then subscribes to the manager's effect volume on the
 * first frame and unsubscribes on destruction.
 */
#include "startup/audio/se_audio_source_supporter.h"

#include "engine/scene_object.h"
#include "startup/audio/audio_manager.h"

namespace Audio {

void SeAudioSourceSupporter::OnWake() {
  source_ = sceneObject().GetComponent<Zuq::Engine::AudioSource>();
  if (auto* source = source_.Get()) ownLevel_ = source->volume;
}

void SeAudioSourceSupporter::OnFirstFrame() {
  AudioManager* manager = AudioManager::Singleton();
  if (!manager) return;
  manager_ = manager;
  token_ = manager->onSeVolumeChanged.Add([this](float seVolume) { Apply(seVolume); });
  Apply(manager->SeVolume());
  // Enabled only after the volume is applied, so the source is not heard at its unscaled level;
  // without a manager this is not reached.
  if (auto* source = source_.Get()) source->SetEnabled(true);
}

void SeAudioSourceSupporter::OnDestroyed() {
  if (auto* manager = manager_.Get()) manager->onSeVolumeChanged.Remove(token_);
}

void SeAudioSourceSupporter::Apply(float seVolume) {
  if (auto* source = source_.Get()) source->volume = ownLevel_ * seVolume;
}

}  // namespace Audio
