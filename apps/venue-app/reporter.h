#pragma once

// What venue-app shows of a run, as lines on standard output: the engine's log, every window
// with its text (OK dialogs are pressed once printed, confirmations answered), the pages the
// app opens (without their query, which may carry a token), the quit request, the entry into
// the world, the remote players spawned and the chat received. It also hands the login page the
// token of --token-file once the page shows. A kept component; main thread only.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/scene_object.h"

namespace Zuq::VenueApp {

// One line at a time, stamped with the seconds since the start, flushed at once.
class Console {
 public:
  void Line(const std::string& text);

 private:
  std::FILE* out_ = stdout;
  const std::int64_t startMs_ = NowMs();
  static std::int64_t NowMs();
};

// Ends the run (the world's quit request) once `end` has passed or `stop` is set.
class StopWatch : public Zuq::Engine::Component {
 public:
  const std::atomic<bool>* stop = nullptr;
  std::optional<std::chrono::steady_clock::time_point> end;

 protected:
  void OnFrame() override;
};

class Reporter : public Zuq::Engine::Component {
 public:
  Console* console = nullptr;
  // The token to post as the login page's message; none for a deep link or the local account.
  std::optional<std::string> token;
  bool decline = false;

  bool ReachedWorld() const { return reachedWorld_; }

  // The URL without its query and fragment.
  static std::string WithoutQuery(const std::string& url);

 protected:
  void OnLateFrame() override;

 private:
  void Print(const std::string& text) {
    if (console) console->Line(text);
  }
  void WatchOutposts();
  void WatchChat();
  void AnswerWindows();
  bool Settled(Zuq::Engine::SceneObject& window);
  // Whether the window was shown already (or is not settled yet); marks it shown otherwise.
  bool Shown(Zuq::Engine::SceneObject& window);
  void PostToken();
  void ReportPlayers();
  void ReportApplication();

  std::vector<Zuq::Engine::Ref<Zuq::Engine::Object>> watchedOutposts_;
  bool chatWatched_ = false;
  std::vector<Zuq::Engine::Ref<Zuq::Engine::SceneObject>> shownWindows_;
  std::vector<std::pair<Zuq::Engine::Ref<Zuq::Engine::SceneObject>, std::int64_t>> seenWindows_;
  std::set<std::int64_t> spawnedUsers_;
  std::size_t urlsShown_ = 0;
  bool quitShown_ = false;
  bool tokenPosted_ = false;
  bool reachedWorld_ = false;
};

}  // namespace Zuq::VenueApp
