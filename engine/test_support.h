/*
 * Tests give one Journal to several Probe components, whose steps then form a single sequence in
 * the order they happened. Hooks set on a probe let a test act in the middle of a step.
 */
#pragma once

// Shared fixtures of the engine's tests: a component that writes each step it receives to a
// journal, so a test can compare whole sequences.

#include <functional>
#include <string>
#include <vector>

#include "engine/world.h"

namespace Zuq::Engine::Testing {

struct Journal {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  // The lines that end with `step` (":wake", say), in order.
  std::vector<std::string> Only(const std::string& step) const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
      // The size check keeps the subtraction from wrapping around when a line is shorter than the
      // step.
      if (l.size() >= step.size() && l.compare(l.size() - step.size(), step.size(), step) == 0) {
        out.push_back(l);
      }
    }
    return out;
  }
  std::size_t IndexOf(const std::string& line) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == line) return i;
    }
    // A missing line gives the line count, which is past every real index. An order check such as
    // IndexOf(a) < IndexOf(b) therefore also holds when only b is missing.
    return lines.size();
  }
};

class Probe : public Component {
 public:
  // The journal is kept by reference and must outlive the probe, which still writes to it when
  // destroyed.
  Probe(Journal& journal, std::string label, int order = 0)
      : journal_(journal), label_(std::move(label)), order_(order) {}

  int ExecutionOrder() const override { return order_; }
  const std::string& Label() const { return label_; }

  std::function<void(Probe&)> onWake, onFirstFrame, onFrame, onLateFrame, onDestroyed;
  // Physics steps are left out unless a test asks for them.
  bool recordPhysics = false;

 protected:
  void OnWake() override { Note(":wake", onWake); }
  void OnEnabled() override { journal_.Add(label_ + ":enabled"); }
  void OnFirstFrame() override { Note(":first", onFirstFrame); }
  void OnFrame() override { Note(":frame", onFrame); }
  void OnLateFrame() override { Note(":late", onLateFrame); }
  void OnPhysicsStep() override {
    if (recordPhysics) journal_.Add(label_ + ":physics");
  }
  void OnDisabled() override { journal_.Add(label_ + ":disabled"); }
  void OnDestroyed() override { Note(":destroyed", onDestroyed); }

 private:
  void Note(const char* step, const std::function<void(Probe&)>& hook) {
    // Written before the hook runs, so lines the hook causes come after this one.
    journal_.Add(label_ + step);
    if (hook) hook(*this);
  }

  Journal& journal_;
  std::string label_;
  int order_;
};

}  // namespace Zuq::Engine::Testing
