#pragma once

// How start-up code shows an error dialog without reaching the menus layer that owns the dialogs:
// the program installs an implementation as a world service (World::SetService), and the flows
// here wait on its routine. Main thread only.

#include <memory>

#include "comm/message.h"
#include "engine/routine.h"

namespace Zuq::Engine {
class World;
}

class IErrorDialogHook {
 public:
  virtual ~IErrorDialogHook() = default;
  // Shows the error dialog for `response` (its message or error code) and ends when it has
  // been closed; `lock` takes the dialogs' one-at-a-time lock for it.
  virtual Zuq::Engine::Routine ShowRoutine(std::shared_ptr<const Zuq::Comm::Response> response,
                                           bool lock) = 0;

  // The world's hook; none when the program installed none.
  static IErrorDialogHook* Find(Zuq::Engine::World& world);
};
