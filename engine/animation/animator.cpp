/*
 * Turns a controller's immutable description into running playback: parameter values and per-layer
 * clocks live in the animator, while states, transitions and events are read from the shared
 * controller by index or pointer. SetController checks that description up front, so the update
 * path can index states and divide by lengths without testing again. Parameter setters just store
 * values; they take effect when the next Update reaches the transition tests. Update moves the
 * clocks and gathers passed events first, and calls receivers last, once no layer is half changed.
 * The per-world pass at the end registers one frame hook and drives enabled animators, then
 * constraints, from copies of its lists.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/animation/animation_pass.h"
#include "engine/animation/constraints.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

const char* TypeWord(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "Float";
    case AnimatorParameterType::Int:
      return "Int";
    case AnimatorParameterType::Bool:
      return "Bool";
    case AnimatorParameterType::Trigger:
      return "Trigger";
  }
  return "?";
}

// Play and InfoOf both hash this same "layer.state" form, so a hash taken from a state info can be
// handed back to Play.
std::string FullPath(const AnimatorLayerData& layer, const AnimatorStateData& state) {
  return layer.name + "." + state.name;
}

// A transition's time is up once the blend has run this close to its duration (frame times add
// up in floats).
constexpr float kTimeTolerance = 1e-5f;

// With two states of one name the first wins. -1 means no match, which CheckTransitions relies on
// to refuse a transition.
int StateIndex(const AnimatorLayerData& layer, std::string_view name) {
  for (std::size_t s = 0; s < layer.states.size(); ++s) {
    if (layer.states[s].name == name) return static_cast<int>(s);
  }
  return -1;
}

// Throws on the first transition that could not run. StartTransitions depends on this: it uses the
// index of the target state without checking for -1.
void CheckTransitions(const AnimatorController& controller, const AnimatorLayerData& layer) {
  auto refuse = [&](const AnimatorTransitionData& t, const std::string& why) {
    throw std::invalid_argument("animator transition \"" + t.from + "\" -> \"" + t.to +
                                "\" of layer \"" + layer.name + "\" " + why);
  };
  for (const auto& t : layer.transitions) {
    if (StateIndex(layer, t.to) < 0) refuse(t, "goes to no state of the layer");
    if (!t.from.empty() && StateIndex(layer, t.from) < 0) refuse(t, "comes from no state");
    // Written as a negated comparison so that NaN, which fails every ordering test, is refused
    // together with negative values.
    if (!(t.duration >= 0) || !std::isfinite(t.duration))
      refuse(t, "needs a duration of 0 or more");
    // Without a condition or an exit time the transition would hold on every update and leave its
    // source at once.
    if (t.conditions.empty() && !(t.exitTime >= 0))
      refuse(t, "has neither condition nor exit time");
    for (const auto& c : t.conditions) {
      const AnimatorParameter* found = nullptr;
      for (const auto& p : controller.parameters) {
        if (p.name == c.parameter) found = &p;
      }
      if (!found) refuse(t, "names no parameter \"" + c.parameter + "\"");
      bool fits = false;
      // No mode accepts a Float parameter, so a condition on one is refused whatever its mode.
      // IfNot takes a Bool but not a Trigger.
      switch (c.mode) {
        case AnimatorConditionMode::If:
          fits = found->type == AnimatorParameterType::Bool ||
                 found->type == AnimatorParameterType::Trigger;
          break;
        case AnimatorConditionMode::IfNot:
          fits = found->type == AnimatorParameterType::Bool;
          break;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
          fits = found->type == AnimatorParameterType::Int;
          break;
      }
      if (!fits) refuse(t, "tests \"" + c.parameter + "\" in a way its type does not allow");
    }
  }
}

}  // namespace

std::string AnimatorWrite::Text() const {
  switch (type) {
    case AnimatorParameterType::Trigger:
      return parameter + (value != 0 ? " set" : " reset");
    case AnimatorParameterType::Bool:
      return parameter + (value != 0 ? "=true" : "=false");
    case AnimatorParameterType::Int:
      return parameter + "=" + std::to_string(static_cast<int>(value));
    case AnimatorParameterType::Float: {
      // Default stream formatting drops trailing zeros, so 5.0f prints as "5", where
      // std::to_string would print "5.000000".
      std::ostringstream out;
      out << parameter << "=" << value;
      return out.str();
    }
  }
  return parameter;
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
  int hash = Animator::StringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

// Validation and the new value list are finished before any member changes, so a refused
// controller leaves the animator playing what it had. A null controller is accepted and leaves no
// parameters and no layers.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  if (controller) {
    if (controller->layers.empty()) {
      throw std::invalid_argument("an animator controller needs at least one layer");
    }
    for (const auto& layer : controller->layers) {
      if (layer.states.empty()) {
        throw std::invalid_argument("animator layer \"" + layer.name + "\" has no state");
      }
      if (layer.defaultState < 0 ||
          static_cast<std::size_t>(layer.defaultState) >= layer.states.size()) {
        throw std::invalid_argument("animator layer \"" + layer.name + "\" has no state " +
                                    std::to_string(layer.defaultState));
      }
      for (const auto& state : layer.states) {
        // The length is later a divisor for normalized time and the step of the loop over plays in
        // Advance; zero or NaN would break both. The negated test catches NaN too.
        if (!(state.length > 0) || !std::isfinite(state.length)) {
          throw std::invalid_argument("animator state \"" + FullPath(layer, state) +
                                      "\" needs a length above 0");
        }
        for (const auto& e : state.events) {
          if (!(e.time >= 0 && e.time <= state.length)) {
            throw std::invalid_argument("animator state \"" + FullPath(layer, state) +
                                        "\" has an event outside its clip");
          }
        }
      }
      CheckTransitions(*controller, layer);
    }
  }
  std::vector<Value> values;
  if (controller) {
    for (const auto& p : controller->parameters) {
      int hash = StringToHash(p.name);
      // Parameters are looked up by hash alone, so uniqueness is tested on the hash. Two different
      // names that happened to share a hash would be refused here as well.
      for (const auto& v : values) {
        if (v.hash == hash) {
          throw std::invalid_argument("animator parameter \"" + p.name + "\" is declared twice");
        }
      }
      // The name pointer refers into the controller itself. It stays valid because controller_
      // shares ownership of that object, and moving the shared pointer does not move what it
      // points to.
      values.push_back({p.type, hash, p.defaultFloat, p.defaultInt, p.defaultBool, &p.name});
    }
  }
  controller_ = std::move(controller);
  values_ = std::move(values);
  ResetStates();
}

// Puts the layers back at time 0 in their default states with no transition under way. Parameter
// values are left alone, so they survive a disable and enable.
void Animator::ResetStates() {
  layers_.clear();
  if (!controller_) return;
  for (const auto& layer : controller_->layers) layers_.push_back({layer.defaultState, 0});
}

// The name is copied into the log entry, so recorded writes stay readable after the controller is
// replaced. Callers come here after a successful Find, so refused writes are not logged, while a
// write that repeats the current value is.
void Animator::Record(const Value& value, float number) {
  if (recordsWrites_) writes_.push_back({*value.name, value.type, number});
}

// Lookup for the transition code, which runs each update and must not log. It does not check the
// type; callers do that themselves or rely on CheckTransitions.
Animator::Value* Animator::FindQuiet(std::string_view name) {
  int hash = StringToHash(name);
  for (auto& v : values_) {
    if (v.hash == hash) return &v;
  }
  return nullptr;
}

// Hashes are unique within values_, so the first match settles the result: the value if the type
// agrees, otherwise a warning and null. The operation name serves the warning text alone.
const Animator::Value* Animator::Find(int hash, AnimatorParameterType type,
                                      const char* operation) const {
  for (const auto& v : values_) {
    if (v.hash != hash) continue;
    if (v.type == type) return &v;
    world().Log().Warning("Animator \"" + Name() + "\": " + operation + " of parameter " +
                          std::to_string(hash) + ", which is a " + TypeWord(v.type) + ", not a " +
                          TypeWord(type));
    return nullptr;
  }
  world().Log().Warning("Animator \"" + Name() + "\": " + operation + " of parameter " +
                        std::to_string(hash) + ", which does not exist");
  return nullptr;
}

Animator::Value* Animator::Find(int hash, AnimatorParameterType type, const char* operation) {
  // The shared lookup returns a pointer into this object's own values_, and this overload runs on
  // a non-const animator, so casting the const away is well defined.
  return const_cast<Value*>(std::as_const(*this).Find(hash, type, operation));
}

void Animator::SetBool(int hash, bool value) {
  if (Value* v = Find(hash, AnimatorParameterType::Bool, "SetBool")) {
    v->b = value;
    Record(*v, value ? 1.0f : 0.0f);
  }
}
bool Animator::GetBool(int hash) const {
  const Value* v = Find(hash, AnimatorParameterType::Bool, "GetBool");
  return v && v->b;
}
// A trigger shares the bool field with Bool parameters. It stays set across updates until a
// starting transition consumes it or ResetTrigger clears it; setting it twice before that still
// gives one transition.
void Animator::SetTrigger(int hash) {
  if (Value* v = Find(hash, AnimatorParameterType::Trigger, "SetTrigger")) {
    v->b = true;
    Record(*v, 1);
  }
}
void Animator::ResetTrigger(int hash) {
  if (Value* v = Find(hash, AnimatorParameterType::Trigger, "ResetTrigger")) {
    v->b = false;
    Record(*v, 0);
  }
}
bool Animator::GetTrigger(int hash) const {
  const Value* v = Find(hash, AnimatorParameterType::Trigger, "GetTrigger");
  return v && v->b;
}
void Animator::SetInteger(int hash, int value) {
  if (Value* v = Find(hash, AnimatorParameterType::Int, "SetInteger")) {
    v->i = value;
    Record(*v, static_cast<float>(value));
  }
}
int Animator::GetInteger(int hash) const {
  const Value* v = Find(hash, AnimatorParameterType::Int, "GetInteger");
  return v ? v->i : 0;
}
void Animator::SetFloat(int hash, float value) {
  if (Value* v = Find(hash, AnimatorParameterType::Float, "SetFloat")) {
    v->f = value;
    Record(*v, value);
  }
}
float Animator::GetFloat(int hash) const {
  const Value* v = Find(hash, AnimatorParameterType::Float, "GetFloat");
  return v ? v->f : 0;
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  if (controller_ && layer >= -1 && layer < LayerCount()) {
    // Layer -1 walks the layers from 0 and stops at the first that has the state; any other index
    // gives a loop of one pass.
    for (int l = layer < 0 ? 0 : layer; l < (layer < 0 ? LayerCount() : layer + 1); ++l) {
      const auto& data = controller_->layers[static_cast<std::size_t>(l)];
      for (std::size_t s = 0; s < data.states.size(); ++s) {
        const auto& state = data.states[s];
        if (StringToHash(state.name) != stateHash &&
            StringToHash(FullPath(data, state)) != stateHash) {
          continue;
        }
        float start = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
        // Replacing the whole record also drops a transition under way. The offset becomes
        // seconds: 0.25 into a state of length 2 starts at 0.5. Events before that point are not
        // delivered, but one exactly there is, since the next Advance includes its start.
        layers_[static_cast<std::size_t>(l)] = {
            static_cast<int>(s), start * state.length, -1, 0, 0, 0};
        return;
      }
    }
  }
  world().Log().Warning("Animator \"" + Name() + "\": no state " + std::to_string(stateHash) +
                        " to play on layer " + std::to_string(layer));
}

// The time is not wrapped, so 3 seconds in a state of length 2 gives 1.5: one play done and half
// of the next. Indices must already be valid.
AnimatorStateInfo Animator::InfoOf(int layer, int state, float time) const {
  const auto& data = controller_->layers[static_cast<std::size_t>(layer)];
  const auto& s = data.states[static_cast<std::size_t>(state)];
  return {StringToHash(s.name), StringToHash(FullPath(data, s)), time / s.length, s.length, s.loop};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= LayerCount()) {
    throw std::out_of_range("animator \"" + Name() + "\" has no layer " + std::to_string(layer));
  }
  const Layer& playing = layers_[static_cast<std::size_t>(layer)];
  return InfoOf(layer, playing.state, playing.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  // IsInTransition also does the range check, so a bad layer throws here instead of giving an
  // empty info.
  if (!IsInTransition(layer)) return {};
  const Layer& playing = layers_[static_cast<std::size_t>(layer)];
  return InfoOf(layer, playing.next, playing.nextTime);
}

bool Animator::IsInTransition(int layer) const {
  if (layer < 0 || layer >= LayerCount()) {
    throw std::out_of_range("animator \"" + Name() + "\" has no layer " + std::to_string(layer));
  }
  return layers_[static_cast<std::size_t>(layer)].next >= 0;
}

// The events of a state whose clip time runs over [from, to): a looping clip wraps, one that
// does not holds at its end (an event at the very end is passed once the time goes past it).
void Animator::Advance(int layer, int state, float from, float to, std::vector<Due>& due) const {
  const auto& s =
      controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  // An update of 0 seconds covers an empty range and passes nothing.
  if (s.events.empty() || !(to > from)) return;
  std::vector<Due> found;
  // The range includes its start and excludes its end. Successive updates share a boundary, so an
  // event lying on it is delivered by the later update and not by both.
  auto collect = [&](float start, float end, float base) {
    for (const auto& e : s.events) {
      if (e.time >= start && e.time < end) found.push_back({layer, state, base + e.time, &e});
    }
  };
  if (!s.loop) {
    collect(from, to, 0);
  } else {
    // Visits each play the range touches. With length 2, from 1.5 to 4.5, the bases are 0, 2 and 4
    // and the clip ranges [1.5, 2), [0, 2) and [0, 0.5). A step longer than the clip can therefore
    // pass the same event several times.
    float cycle = std::floor(from / s.length);
    for (float base = cycle * s.length; base < to; base += s.length) {
      collect(std::max(from - base, 0.0f), std::min(to - base, s.length), base);
    }
  }
  // A clip's events may be listed in any order. The stable sort puts them in time order and keeps
  // the listed order for events at the same time.
  std::stable_sort(found.begin(), found.end(),
                   [](const Due& a, const Due& b) { return a.stateTime < b.stateTime; });
  due.insert(due.end(), found.begin(), found.end());
}

// Tests without side effects: triggers are left set here, so a transition that fails on a later
// condition does not use them up.
bool Animator::Holds(const AnimatorTransitionData& transition, int layerIndex) {
  if (transition.exitTime >= 0) {
    const Layer& layer = layers_[static_cast<std::size_t>(layerIndex)];
    const auto& s = controller_->layers[static_cast<std::size_t>(layerIndex)]
                        .states[static_cast<std::size_t>(layer.state)];
    float played = layer.time / s.length;
    // A looping state meets an exit time below 1 once in each play.
    if (s.loop && transition.exitTime < 1) played -= std::floor(played);
    // For a looping state of length 2 at 5 seconds, played is 2.5, wrapped to 0.5 for an exit time
    // below 1. An exit time of 1.5 is compared with the unwrapped 2.5 instead, so it counts whole
    // plays.
    if (played + kTimeTolerance < transition.exitTime) return false;
  }
  for (const auto& c : transition.conditions) {
    const Value* v = FindQuiet(c.parameter);
    if (!v) return false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        if (!v->b) return false;
        break;
      case AnimatorConditionMode::IfNot:
        if (v->b) return false;
        break;
      case AnimatorConditionMode::Equals:
        if (v->i != c.threshold) return false;
        break;
      case AnimatorConditionMode::NotEqual:
        if (v->i == c.threshold) return false;
        break;
    }
  }
  return true;
}

void Animator::StartTransitions(int layerIndex) {
  Layer& layer = layers_[static_cast<std::size_t>(layerIndex)];
  const auto& data = controller_->layers[static_cast<std::size_t>(layerIndex)];
  const std::string& current = data.states[static_cast<std::size_t>(layer.state)].name;
  for (const auto& t : data.transitions) {
    // With an empty source the transition is skipped if it would re-enter the current state; with
    // a named source it is skipped unless that is the current state.
    if (t.from.empty() ? t.to == current : t.from != current) continue;
    if (!Holds(t, layerIndex)) continue;
    // Triggers are cleared once the transition is chosen. Layers are handled in index order, so a
    // later layer in the same Update already finds the trigger reset.
    for (const auto& c : t.conditions) {
      Value* v = FindQuiet(c.parameter);
      if (v && v->type == AnimatorParameterType::Trigger) v->b = false;
    }
    int to = StateIndex(data, t.to);
    if (t.duration <= 0) {
      // The new state starts at 0 and has not advanced yet, so an event at time 0 is collected by
      // the next Update.
      layer = {to, 0, -1, 0, 0, 0};
    } else {
      layer.next = to;
      layer.nextTime = 0;
      layer.elapsed = 0;
      layer.duration = t.duration;
    }
    return;
  }
}

void Animator::Update(float seconds) {
  // Stops on negative and NaN times, which would otherwise corrupt the layer clocks.
  if (!controller_ || !(seconds >= 0)) return;
  std::vector<Due> due;
  for (int l = 0; l < LayerCount(); ++l) {
    Layer& layer = layers_[static_cast<std::size_t>(l)];
    // The range must be collected before the clock moves, as it starts at the old time.
    Advance(l, layer.state, layer.time, layer.time + seconds, due);
    layer.time += seconds;
    if (layer.next >= 0) {
      Advance(l, layer.next, layer.nextTime, layer.nextTime + seconds, due);
      layer.nextTime += seconds;
      layer.elapsed += seconds;
      if (layer.elapsed + kTimeTolerance >= layer.duration) {
        // The next state keeps the time it ran during the blend. With a duration of 0.25 and steps
        // of 0.1, the third step completes the transition and the state carries on from 0.3, not
        // from 0.
        layer = {layer.next, layer.nextTime, -1, 0, 0, 0};
      }
    }
    // This also runs right after a completion, so a layer can finish one transition and begin
    // another in the same Update.
    if (layer.next < 0) StartTransitions(l);
  }
  if (due.empty()) return;
  // A receiver may destroy this animator, so the reference is tested before each delivery, and
  // delivery ends once it is gone.
  Ref<Animator> self(this);
  // The receivers are taken once; one destroyed by an earlier event is skipped.
  std::vector<Ref<Component>> receivers;
  for (auto* r : sceneObject().GetComponents<IAnimationEventReceiver>()) {
    if (auto* c = dynamic_cast<Component*>(r)) receivers.emplace_back(c);
  }
  for (const Due& d : due) {
    // The event's own time is within the clip, while the info uses the unwrapped state time: an
    // event at 0.5 in the third play of a 2 second clip reports a normalized time of 2.25.
    AnimationEvent e{d.event->functionName, d.event->stringParameter,
                     d.event->objectReferenceParameter, d.event->time,
                     InfoOf(d.layer, d.state, d.stateTime)};
    for (const auto& receiver : receivers) {
      if (!self) return;
      if (auto* c = receiver.Get()) dynamic_cast<IAnimationEventReceiver*>(c)->OnAnimationEvent(e);
    }
  }
}

// Layers restart before the animator joins the pass, so each enable begins from the default
// states.
void Animator::OnEnabled() {
  ResetStates();
  AnimationPass::Of(world()).Add(*this);
}

void Animator::OnDisabled() {
  AnimationPass::Of(world()).Remove(*this);
}

// ---- the animation step

AnimationPass& AnimationPass::Of(World& world) {
  auto& pass = world.Statics<AnimationPass>();
  // A hook id of 0 means not registered yet, which keeps it to one hook per world however often
  // this is called. The lambda holds references, so the pass and the world must outlive the hook.
  if (pass.hook_ == 0) {
    pass.hook_ =
        world.FrameHook(FramePhase::BeforeLateFrame).Add([&pass, &world] { pass.Run(world); });
  }
  return pass;
}

// Does not look for an existing entry: an animator added twice would be updated twice a frame, so
// each Add needs its Remove.
void AnimationPass::Add(Animator& animator) {
  animators_.emplace_back(&animator);
}

void AnimationPass::Remove(Animator& animator) {
  // Entries whose object is already gone are swept out along the way.
  std::erase_if(animators_, [&](const Ref<Animator>& a) { return a.Get() == &animator || !a; });
}

void AnimationPass::Add(Constraint& constraint) {
  constraints_.emplace_back(&constraint);
}

void AnimationPass::Remove(Constraint& constraint) {
  std::erase_if(constraints_,
                [&](const Ref<Constraint>& c) { return c.Get() == &constraint || !c; });
}

void AnimationPass::Run(World& world) {
  const float dt = world.Time().DeltaSeconds();
  // Copies: an event may enable or disable animators and constraints.
  auto animators = animators_;
  for (const auto& a : animators) {
    // The copy may hold an animator that an earlier event destroyed or disabled, hence the test at
    // its turn. One enabled during this loop waits for the next frame.
    if (Animator* animator = a.Get(); animator && animator->IsActiveAndEnabled()) {
      animator->Update(dt);
    }
  }
  // Copied after the animators have run, so a constraint enabled by an animation event is applied
  // in this same frame.
  auto constraints = constraints_;
  for (const auto& c : constraints) {
    if (Constraint* constraint = c.Get(); constraint && constraint->IsActiveAndEnabled()) {
      constraint->Apply();
    }
  }
}

}  // namespace Zuq::Engine
