#pragma once

// A background actor that takes over the writing of the framework logger's lines, so that a
// logging thread only queues its line. Off unless started; `Stop` is final.
//
// The logger knows nothing of actors: `Start` installs a dispatch hook in it, and the worker's
// thread hands each event back to the logger's appenders.

#include "comm/actor.h"

namespace Zuq::Comm {

class LogWorker final : public Actor {
 public:
  // Unless stopped or already started: makes sure a console appender is registered, starts the
  // worker on a control-aware mailbox, arranges for `Stop` at process exit and logs
  // "Tessaran.Logger Starting...".
  static void Start();
  // Logs "Tessaran.Logger Shutting down...", tells the worker the poison pill (which it takes
  // before any queued line) and joins it. The lines still queued behind the pill are written,
  // in order, as the worker ends, so none is lost; from then on every line is written on the
  // thread that logs it.
  static void Stop();
  static bool IsRunning();

  Matcher Receive(const ActorRefPtr& sender, const Msg& message) override;
  void PostStop() override;
};

}  // namespace Zuq::Comm
