#pragma once

// A small animator: named parameters (bool, trigger, int, float) read and written by hash, and
// layers of states, each with a clip length, a loop flag and events at clip times. A layer plays
// one state, or blends from its current state into a next one over a transition's duration.
//
// Each frame, after the routine pass and before OnLateFrame (FramePhase::BeforeLateFrame), every
// enabled animator advances by the game frame time, then the constraints follow their sources
// (engine/animation/constraints.h). Per layer: the playing states' times advance and the events
// they pass are collected; a transition whose time is up completes; then, unless a transition
// is under way, the first transition of the layer whose conditions hold starts (any-state
// transitions, with no source, are tried where they stand in the list). The current state stays
// the current one until its transition completes, and the next state reads as none (hash 0)
// outside a transition. A transition consumes the triggers of its own conditions, no others.
// Collected events are then delivered, in clip-time order per state, to every
// IAnimationEventReceiver on the animator's object, with the info of the state that owns them.
//
// Hashes: StringToHash is FNV-1a over the bytes, as a signed 32-bit value. A state is known by
// the hash of its short name ("Idle") and of its full path ("Base Layer.Idle").

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace Zuq::Engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// A call an animation clip makes at a point of its timeline.
struct AnimationEventData {
  float time = 0;  // seconds into the clip, 0 to its length
  std::string functionName;
  std::string stringParameter;
  Ref<Object> objectReferenceParameter = {};
};

struct AnimatorStateData {
  std::string name;
  float length = 1;  // seconds of one play, above 0
  bool loop = false;
  std::vector<AnimationEventData> events = {};
};

// If / IfNot: a bool parameter's value, or whether a trigger is set (If only); Equals /
// NotEqual: an int parameter against the threshold.
enum class AnimatorConditionMode { If, IfNot, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  int threshold = 0;
};

struct AnimatorTransitionData {
  std::string from;  // a state's name; empty: from any state but `to` itself
  std::string to;
  std::vector<AnimatorCondition> conditions = {};
  float duration = 0;  // seconds of blending; 0 switches at once
  // The source's normalized time the transition waits for, in the current play; below 0 none.
  // A transition without conditions needs one.
  float exitTime = -1;
};

struct AnimatorLayerData {
  std::string name;
  std::vector<AnimatorStateData> states;
  int defaultState = 0;  // index into states; the layer starts there
  std::vector<AnimatorTransitionData> transitions = {};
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

// An event as delivered: what the clip names, the state that owns the clip.
struct AnimationEvent {
  std::string functionName;
  std::string stringParameter;
  Ref<Object> objectReferenceParameter;
  float time = 0;
  AnimatorStateInfo animatorStateInfo;
};

// Implemented by components beside an animator that take its clips' events.
class IAnimationEventReceiver {
 public:
  virtual ~IAnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const AnimationEvent& animationEvent) = 0;
};

// One parameter write, as the write log keeps it: `value` is the float, the int, 1 or 0 for a
// bool, and 1 for a trigger set, 0 for one reset.
struct AnimatorWrite {
  std::string parameter;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float value = 0;
  bool operator==(const AnimatorWrite&) const = default;
  // "IsLevitating=true", "EmoteIndex=-1", "HorizontalSpeed=5", "Jump set", "Land reset".
  std::string Text() const;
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
  // The playing state of a layer (the source while a transition runs); std::out_of_range for a
  // layer the controller does not have.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The state a transition blends into; all zero (fullPathHash 0) outside a transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // Advances the layers by `seconds` and delivers the events passed (the frame does this while
  // enabled).
  void Update(float seconds);

  // The write log, for tests and diagnostics: off by default, then every accepted write in order.
  void RecordWrites(bool record) { recordsWrites_ = record; }
  const std::vector<AnimatorWrite>& Writes() const { return writes_; }
  void ClearWrites() { writes_.clear(); }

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
    const std::string* name = nullptr;
  };
  struct Layer {
    int state = 0;
    float time = 0;
    int next = -1;  // the state blended into, or -1
    float nextTime = 0;
    float elapsed = 0;
    float duration = 0;
  };
  struct Due {
    int layer;
    int state;
    float stateTime;
    const AnimationEventData* event;
  };

  Value* Find(int hash, AnimatorParameterType type, const char* operation);
  const Value* Find(int hash, AnimatorParameterType type, const char* operation) const;
  Value* FindQuiet(std::string_view name);
  void ResetStates();
  void Record(const Value& value, float number);
  AnimatorStateInfo InfoOf(int layer, int state, float time) const;
  void Advance(int layer, int state, float from, float to, std::vector<Due>& due) const;
  bool Holds(const AnimatorTransitionData& transition, int layerIndex);
  void StartTransitions(int layerIndex);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  std::vector<Layer> layers_;
  bool recordsWrites_ = false;
  std::vector<AnimatorWrite> writes_;
};

}  // namespace Zuq::Engine
