#pragma once

#include <thread>

namespace Zuq::Comm {

// Joins `thread` when it is joinable. When the caller is that very thread (an object that owns
// its own thread being destroyed from it), the thread is handed to a process-wide reaper that
// joins it once it has returned, so that no thread is ever detached or left unjoined; the
// reaper itself is joined at process exit.
void JoinOrReap(std::thread& thread);

}  // namespace Zuq::Comm
