#pragma once

#include <thread>

namespace Zuq::Comm {

// Joins `thread` when it is joinable. When the caller is that very thread (an object that owns
// its own thread being destroyed from it), the thread is handed to a process-wide reaper that
// joins it once it has returned, so that no thread is detached or left unjoined while the
// process runs. The reaper itself is joined at process exit; a thread that hands itself over
// after that has finished its work and is returning as the process ends, and with nothing left
// to join it, it is detached.
void JoinOrReap(std::thread& thread);

}  // namespace Zuq::Comm
