#pragma once

#include <memory>

namespace ZuqgNetworkClient::util {

// A step-by-step piece of work that the client's RoutineRunner advances once per frame. What a
// step yields (Current) may itself be an enumerator, which then runs nested, to its end, before
// its parent goes on: a client future is one.
class IEnumerator {
 public:
  virtual ~IEnumerator() = default;
  // Runs one step; false once the work has finished.
  virtual bool Advance() = 0;
  // What the last step yielded: an enumerator to run nested, or none (wait for the next step).
  virtual std::shared_ptr<IEnumerator> Current() const = 0;
  virtual void Reset() = 0;
};

}  // namespace ZuqgNetworkClient::util
