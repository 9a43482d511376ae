#include "engine/animation/animator.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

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

std::string FullPath(const AnimatorLayerData& layer, const AnimatorStateData& state) {
  return layer.name + "." + state.name;
}

}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
  int hash = Animator::StringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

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
        if (!(state.length > 0) || !std::isfinite(state.length)) {
          throw std::invalid_argument("animator state \"" + FullPath(layer, state) +
                                      "\" needs a length above 0");
        }
      }
    }
  }
  std::vector<Value> values;
  if (controller) {
    for (const auto& p : controller->parameters) {
      int hash = StringToHash(p.name);
      for (const auto& v : values) {
        if (v.hash == hash) {
          throw std::invalid_argument("animator parameter \"" + p.name + "\" is declared twice");
        }
      }
      values.push_back({p.type, hash, p.defaultFloat, p.defaultInt, p.defaultBool});
    }
  }
  controller_ = std::move(controller);
  values_ = std::move(values);
  ResetStates();
}

void Animator::ResetStates() {
  layers_.clear();
  if (!controller_) return;
  for (const auto& layer : controller_->layers) layers_.push_back({layer.defaultState, 0});
}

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
  return const_cast<Value*>(std::as_const(*this).Find(hash, type, operation));
}

void Animator::SetBool(int hash, bool value) {
  if (Value* v = Find(hash, AnimatorParameterType::Bool, "SetBool")) v->b = value;
}
bool Animator::GetBool(int hash) const {
  const Value* v = Find(hash, AnimatorParameterType::Bool, "GetBool");
  return v && v->b;
}
void Animator::SetTrigger(int hash) {
  if (Value* v = Find(hash, AnimatorParameterType::Trigger, "SetTrigger")) v->b = true;
}
void Animator::ResetTrigger(int hash) {
  if (Value* v = Find(hash, AnimatorParameterType::Trigger, "ResetTrigger")) v->b = false;
}
bool Animator::GetTrigger(int hash) const {
  const Value* v = Find(hash, AnimatorParameterType::Trigger, "GetTrigger");
  return v && v->b;
}
void Animator::SetInteger(int hash, int value) {
  if (Value* v = Find(hash, AnimatorParameterType::Int, "SetInteger")) v->i = value;
}
int Animator::GetInteger(int hash) const {
  const Value* v = Find(hash, AnimatorParameterType::Int, "GetInteger");
  return v ? v->i : 0;
}
void Animator::SetFloat(int hash, float value) {
  if (Value* v = Find(hash, AnimatorParameterType::Float, "SetFloat")) v->f = value;
}
float Animator::GetFloat(int hash) const {
  const Value* v = Find(hash, AnimatorParameterType::Float, "GetFloat");
  return v ? v->f : 0;
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  if (controller_ && layer >= -1 && layer < LayerCount()) {
    for (int l = layer < 0 ? 0 : layer; l < (layer < 0 ? LayerCount() : layer + 1); ++l) {
      const auto& data = controller_->layers[static_cast<std::size_t>(l)];
      for (std::size_t s = 0; s < data.states.size(); ++s) {
        const auto& state = data.states[s];
        if (StringToHash(state.name) != stateHash &&
            StringToHash(FullPath(data, state)) != stateHash) {
          continue;
        }
        float start = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
        layers_[static_cast<std::size_t>(l)] = {static_cast<int>(s), start * state.length};
        return;
      }
    }
  }
  world().Log().Warning("Animator \"" + Name() + "\": no state " + std::to_string(stateHash) +
                        " to play on layer " + std::to_string(layer));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= LayerCount()) {
    throw std::out_of_range("animator \"" + Name() + "\" has no layer " + std::to_string(layer));
  }
  const Layer& playing = layers_[static_cast<std::size_t>(layer)];
  const auto& data = controller_->layers[static_cast<std::size_t>(layer)];
  const auto& state = data.states[static_cast<std::size_t>(playing.state)];
  return {StringToHash(state.name), StringToHash(FullPath(data, state)),
          playing.time / state.length, state.length, state.loop};
}

void Animator::Update(float seconds) {
  for (auto& layer : layers_) layer.time += seconds;
}

void Animator::OnEnabled() {
  ResetStates();
  hook_ = world().FrameHook(FramePhase::BeforeFrame).Add(Ref<Object>(this), [this] {
    Update(world().Time().DeltaSeconds());
  });
}

void Animator::OnDisabled() {
  world().FrameHook(FramePhase::BeforeFrame).Remove(hook_);
  hook_ = 0;
}

}  // namespace Zuq::Engine
