#pragma once

// A minimal animator: named parameters (bool, trigger, int, float) read and written by hash, and
// layers of states, each with a length and a loop flag, one state playing per layer. The time
// of the playing state advances by the game frame time each frame, before the frame steps of
// components, so a frame's OnFrame and OnLateFrame read the time as of that frame. Transitions,
// animation events and constraints are not modelled yet; a state plays until Play picks another.
//
// Hashes: StringToHash is FNV-1a over the bytes, as a signed 32-bit value. A state is known by
// the hash of its short name ("Idle") and of its full path ("Base Layer.Idle").

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace Zuq::Engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorStateData {
  std::string name;
  float length = 1;  // seconds of one play, above 0
  bool loop = false;
};

struct AnimatorLayerData {
  std::string name;
  std::vector<AnimatorStateData> states;
  int defaultState = 0;  // index into states; the layer starts there
};

// What an animator plays: shared by every animator that uses it, never changed once set.
struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayerData> layers;
};

struct AnimatorStateInfo {
  int shortNameHash = 0;
  int fullPathHash = 0;
  // Time in the state over its length: the whole part counts the plays completed, looping or
  // not (a state that does not loop holds its last pose past 1).
  float normalizedTime = 0;
  float length = 0;
  bool loop = false;

  // Whether `name` is this state's short name or full path.
  bool IsName(std::string_view name) const;
};

class Animator : public Component {
 public:
  static constexpr int StringToHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (char c : text) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 16777619u;
    }
    return static_cast<int>(hash);
  }

  // Starts every layer in its default state. A controller that names no layer, a layer without
  // states, a default state out of range, a state length of 0 or less (or not finite) or two
  // parameters of one name are refused with std::invalid_argument.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }
  int LayerCount() const { return static_cast<int>(layers_.size()); }

  // Setting or reading a parameter the controller does not have, or as another type, logs a
  // warning and does nothing (a read gives false or 0).
  void SetBool(int hash, bool value);
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  bool GetBool(int hash) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  void SetTrigger(int hash);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(int hash);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  // Whether the trigger is set (no transition consumes it yet).
  bool GetTrigger(int hash) const;
  bool GetTrigger(std::string_view name) const { return GetTrigger(StringToHash(name)); }
  void SetInteger(int hash, int value);
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  int GetInteger(int hash) const;
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  void SetFloat(int hash, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  float GetFloat(int hash) const;
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }

  // Plays a state, by the hash of its short name or full path, from `normalizedTime` into it.
  // Layer -1 is the first layer that has the state. An unknown state (or layer) logs a warning
  // and changes nothing.
  void Play(int stateHash, int layer = -1, float normalizedTime = 0);
  void Play(std::string_view state, int layer = -1, float normalizedTime = 0) {
    Play(StringToHash(state), layer, normalizedTime);
  }
  // The playing state of a layer; std::out_of_range for a layer the controller does not have.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

  // Advances the playing states by `seconds` (the frame does this while enabled).
  void Update(float seconds);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  struct Value {
    AnimatorParameterType type;
    int hash;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Layer {
    int state = 0;
    float time = 0;
  };

  Value* Find(int hash, AnimatorParameterType type, const char* operation);
  const Value* Find(int hash, AnimatorParameterType type, const char* operation) const;
  void ResetStates();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  std::vector<Layer> layers_;
  std::uint64_t hook_ = 0;
};

}  // namespace Zuq::Engine
