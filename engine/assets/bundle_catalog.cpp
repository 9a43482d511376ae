/*
 * Maps keys to the remote bundles they need and brings the missing ones into the disk cache. Size
 * queries and downloads are queued by their calls and settled by Poll, which runs in the world's
 * platform phase. Each unfinished download gets one Advance per poll, which either waits for its
 * HTTP request or stores the finished bundle and requests the next. Callers follow the work
 * through operation handles that share state with the queued entries, and the first bundle to fail
 * ends its whole download.
 */
#include "engine/assets/bundle_catalog.h"

#include <algorithm>

#include "engine/atomic_file.h"
#include "engine/http/http_request.h"
#include "engine/world.h"

namespace Zuq::Engine {

// The bundles are copies, so replacing the key's entry midway does not disturb a download. `next`
// indexes the bundle being fetched, and `request` is meaningful only while `requesting` is set.
struct BundleCatalog::Running {
  AsyncOperation<bool> operation;
  std::vector<RemoteBundle> missing;
  std::size_t next = 0;
  std::uint64_t total = 0;
  std::uint64_t done = 0;
  HttpRequest request;
  bool requesting = false;
};

BundleCatalog::BundleCatalog(World& world) : world_(world) {
  // The callback captures this object, so the destructor has to remove it from the hook.
  pollToken_ = world.FrameHook(FramePhase::PlatformPoll).Add([this] { Poll(); });
}

BundleCatalog::~BundleCatalog() {
  world_.FrameHook(FramePhase::PlatformPoll).Remove(pollToken_);
}

BundleCatalog& BundleCatalog::Of(World& world) {
  if (BundleCatalog* catalog = world.FindService<BundleCatalog>()) return *catalog;
  return world.SetService(std::make_unique<BundleCatalog>(world));
}

bool BundleCatalog::AddKey(std::string key, std::vector<RemoteBundle> dependencies) {
  // All bundles are checked before the map is touched, so a refused call leaves an earlier
  // registration of the key as it was.
  for (const RemoteBundle& bundle : dependencies) {
    if (!IsPlainFileName(bundle.name) || !IsPlainFileName(bundle.hash)) {
      world_.Log().Error("バンドル名またはハッシュが無効です: " + key);
      return false;
    }
  }
  keys_.insert_or_assign(std::move(key), std::move(dependencies));
  return true;
}

std::vector<std::string> BundleCatalog::Keys() const {
  std::vector<std::string> out;
  for (const auto& [key, bundles] : keys_) out.push_back(key);
  return out;
}

const std::vector<RemoteBundle>* BundleCatalog::Dependencies(std::string_view key) const {
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : &it->second;
}

bool BundleCatalog::IsCached(const RemoteBundle& bundle) const {
  std::error_code error;
  // The error_code overload makes a missing path read as not cached instead of throwing. Only the
  // file's presence is tested; its size was checked before it was written.
  return std::filesystem::is_regular_file(cacheFolder_ / bundle.name / bundle.hash / "data", error);
}

bool BundleCatalog::ClearOtherCachedVersions(std::string_view name, std::string_view hash) {
  if (!IsPlainFileName(name) || !IsPlainFileName(hash)) return false;
  std::error_code error;
  std::filesystem::path folder = cacheFolder_ / name;
  // With no folder for the name there is nothing to delete, which counts as success.
  if (!std::filesystem::is_directory(folder, error)) return true;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename() != hash) std::filesystem::remove_all(entry.path(), error);
  }
  return true;
}

AsyncOperation<std::uint64_t> BundleCatalog::GetDownloadSizeAsync(std::string key) {
  AsyncOperation<std::uint64_t> operation;
  // The key is looked up at the next poll, not here, so a key registered in between is still
  // found.
  sizeQueries_.emplace_back(operation, std::move(key));
  return operation;
}

AsyncOperation<bool> BundleCatalog::DownloadDependenciesAsync(std::string key) {
  auto running = std::make_unique<Running>();
  const std::vector<RemoteBundle>* bundles = Dependencies(key);
  if (!bundles) {
    // An unknown key fails at once and is never queued.
    running->operation.Fail("unknown key " + key);
    return running->operation;
  }
  for (const RemoteBundle& bundle : *bundles) {
    if (IsCached(bundle)) continue;
    running->missing.push_back(bundle);
    running->total += bundle.size;
  }
  AsyncOperation<bool> operation = running->operation;
  // A download with nothing missing is queued too, and succeeds at the next poll.
  downloads_.push_back(std::move(running));
  return operation;
}

void BundleCatalog::Release(const AsyncOperation<bool>& download) {
  // Handles are matched by shared state. Dropping the entry ends the polling, so an operation
  // released while running stays unfinished.
  std::erase_if(downloads_, [&](const std::unique_ptr<Running>& running) {
    return running->operation.SameAs(download);
  });
}

void BundleCatalog::Poll() {
  // The queue is emptied before answering, so each query is settled exactly once. A moved-from
  // vector has no guaranteed contents, hence the clear.
  auto queries = std::move(sizeQueries_);
  sizeQueries_.clear();
  for (auto& [operation, key] : queries) {
    const std::vector<RemoteBundle>* bundles = Dependencies(key);
    if (!bundles) {
      operation.Fail("unknown key " + key);
      continue;
    }
    std::uint64_t size = 0;
    for (const RemoteBundle& bundle : *bundles) size += IsCached(bundle) ? 0 : bundle.size;
    operation.Succeed(size);
  }
  for (auto& running : downloads_) {
    if (!running->operation.IsDone()) Advance(*running);
  }
}

void BundleCatalog::Advance(Running& running) {
  if (running.requesting) {
    if (!running.request.IsComplete()) return;
    running.requesting = false;
    const RemoteBundle& bundle = running.missing[running.next];
    HttpResult result = running.request.Result();
    // The result is already taken out, so the finished request can be dropped before any of the
    // early returns below.
    running.request = {};
    if (result.outcome != HttpOutcome::Success || result.status != 200) {
      return running.operation.Fail(
          "bundle " + bundle.name + ": " +
          (result.error.empty() ? "HTTP " + std::to_string(result.status) : result.error));
    }
    if (result.body.size() != bundle.size) {
      return running.operation.Fail("bundle " + bundle.name + " is not of its stated size");
    }
    std::error_code ec;
    std::filesystem::path folder = cacheFolder_ / bundle.name / bundle.hash;
    std::filesystem::create_directories(folder, ec);
    std::string error;
    // The write is skipped when the folder could not be made, and the message then comes from `ec`
    // instead of `error`.
    if (ec || !ReplaceFileAtomically(folder / "data", result.body, 0644, error)) {
      return running.operation.Fail("bundle " + bundle.name +
                                    ": cannot write the cache: " + (ec ? ec.message() : error));
    }
    running.done += bundle.size;
    ++running.next;
  }
  // After storing a bundle, control falls through to here, so the next request starts in the same
  // poll.
  if (running.next == running.missing.size()) return running.operation.Succeed(true);
  // Progress moves by whole bundles: with sizes 300 and 100 it reads 0, then 0.75. The zero check
  // avoids dividing by zero when every missing bundle states a size of 0.
  running.operation.SetProgress(running.total == 0
                                    ? 0.0f
                                    : static_cast<float>(static_cast<double>(running.done) /
                                                         static_cast<double>(running.total)));
  running.request = HttpRequest::Get(world_, running.missing[running.next].url);
  running.requesting = true;
}

}  // namespace Zuq::Engine
