#pragma once

// The system sound effects and the asset that holds their clips, one per value, by index.

#include <cstdint>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/settings_asset.h"

namespace Audio {

enum class SystemSe : std::int32_t { TimeIsUp = 0, Correct = 1, Wrong = 2 };

class SystemSeSet : public Zuq::Engine::SettingsAsset {
 public:
  std::vector<Zuq::Engine::Ref<Zuq::Engine::AudioClip>> audioClips;
};

}  // namespace Audio
