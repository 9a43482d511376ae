#include "engine/http/scripted_transport.h"

#include <algorithm>

namespace Zuq::Engine {

void ScriptedTransport::Script(std::string url, HttpResult result, int afterFrames) {
  scripts_[std::move(url)] = Scripted{std::move(result), std::max(afterFrames, 1)};
}

void ScriptedTransport::Begin(std::uint64_t id, const std::string& url, const HttpRequestLimits&) {
  requests_.push_back(url);
  auto it = scripts_.find(url);
  if (it == scripts_.end()) {
    pending_[id] = Running{url, {HttpOutcome::ConnectionError, 0, {}, "no script for the URL"}, 1};
  } else {
    pending_[id] = Running{url, it->second.result, it->second.afterFrames};
  }
}

void ScriptedTransport::Cancel(std::uint64_t id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  cancels_.push_back(it->second.url);
  pending_.erase(it);
}

void ScriptedTransport::Poll(const Finished& finished) {
  std::vector<std::pair<std::uint64_t, HttpResult>> done;
  for (auto& [id, running] : pending_) {
    if (--running.framesLeft <= 0) done.emplace_back(id, running.result);
  }
  for (auto& [id, result] : done) {
    pending_.erase(id);
    finished(id, std::move(result));
  }
}

}  // namespace Zuq::Engine
