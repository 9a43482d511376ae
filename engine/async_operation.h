#pragma once

// The pollable result of an engine operation that completes in a later frame (a scene load,
// later the catalogue's loads). Copies share one state; the engine completes it, routines
// co_await it and other code polls IsDone().

#include <memory>
#include <string>
#include <utility>

namespace Zuq::Engine {

template <class T>
class AsyncOperation {
 public:
  AsyncOperation() : state_(std::make_shared<State>()) {}

  bool IsDone() const { return state_->done; }
  bool Succeeded() const { return state_->done && state_->succeeded; }
  // The result, meaningful once the operation succeeded; T's default otherwise.
  const T& Result() const { return state_->result; }
  // Why it failed; empty while running and after success.
  const std::string& Error() const { return state_->error; }
  float Progress() const { return state_->done ? 1.0f : state_->progress; }
  // Whether both handles are of one operation.
  bool SameAs(const AsyncOperation& other) const { return state_ == other.state_; }

  // Producer side.
  void Succeed(T result) {
    state_->result = std::move(result);
    state_->succeeded = true;
    state_->done = true;
  }
  void Fail(std::string error) {
    state_->error = std::move(error);
    state_->succeeded = false;
    state_->done = true;
  }
  void SetProgress(float progress) { state_->progress = progress; }

 private:
  struct State {
    bool done = false;
    bool succeeded = false;
    float progress = 0;
    T result{};
    std::string error;
  };
  std::shared_ptr<State> state_;
};

}  // namespace Zuq::Engine
