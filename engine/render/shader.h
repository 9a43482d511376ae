#pragma once

// Shader property ids: a material property ("_MainTex", say) is known by the id of its name, the
// same in every run and every world (a hash of the name's bytes), so scene code computes its ids
// once, as constants.

#include <string_view>

#include "engine/animation/animator.h"

namespace Zuq::Engine {

class Shader {
 public:
  static constexpr int PropertyToID(std::string_view name) { return Animator::StringToHash(name); }
};

}  // namespace Zuq::Engine
