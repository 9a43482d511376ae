#pragma once

// Remote content bundles behind catalogue keys, and the bundle cache on disk. A key names the
// bundles it depends on (name, version hash, size, URL); a bundle is cached as the file
// <cache>/<name>/<hash>/data, so each version of a bundle has a folder of its own. Bundle names
// and hashes must be plain file names ([A-Za-z0-9._-], not "." or ".."): others are refused when
// a key is added, so no catalogue entry can reach outside the cache.
//
// The download size of a key is what its missing bundles weigh; a dependency download fetches
// them one after another over the world's HTTP, checks each one's size and writes it into the
// cache atomically, its progress the share of bytes done. Operations complete in the platform
// phase. Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async_operation.h"
#include "engine/atomic_file.h"

namespace Zuq::Engine {

class World;

struct RemoteBundle {
  std::string name;
  std::string hash;
  std::uint64_t size = 0;
  std::string url;
};

class BundleCatalog {
 public:
  explicit BundleCatalog(World& world);
  ~BundleCatalog();
  BundleCatalog(const BundleCatalog&) = delete;
  BundleCatalog& operator=(const BundleCatalog&) = delete;

  static BundleCatalog& Of(World& world);

  void SetCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
  const std::filesystem::path& CacheFolder() const { return cacheFolder_; }
  // Whether the cache can be written now (a platform may take a while to mount it).
  bool IsCacheReady() const { return cacheReady_; }
  void SetCacheReady(bool ready) { cacheReady_ = ready; }

  // Registers (or replaces) the bundles a key depends on; false, logged, when a bundle's name or
  // hash is not a plain file name (nothing is registered then).
  bool AddKey(std::string key, std::vector<RemoteBundle> dependencies);
  std::vector<std::string> Keys() const;
  // The bundles of `key`; none for an unknown key.
  const std::vector<RemoteBundle>* Dependencies(std::string_view key) const;

  bool IsCached(const RemoteBundle& bundle) const;
  // Deletes every cached version of `name` but `hash`; false when the names are refused.
  bool ClearOtherCachedVersions(std::string_view name, std::string_view hash);

  // The bytes the key's missing bundles weigh; fails for an unknown key.
  AsyncOperation<std::uint64_t> GetDownloadSizeAsync(std::string key);
  // Downloads the key's missing bundles; progress 0 to 1. Release stops one still running.
  AsyncOperation<bool> DownloadDependenciesAsync(std::string key);
  void Release(const AsyncOperation<bool>& download);

 private:
  struct Running;
  void Poll();
  void Advance(Running& running);

  World& world_;
  std::filesystem::path cacheFolder_;
  bool cacheReady_ = true;
  std::map<std::string, std::vector<RemoteBundle>, std::less<>> keys_;
  std::vector<std::pair<AsyncOperation<std::uint64_t>, std::string>> sizeQueries_;
  std::vector<std::unique_ptr<Running>> downloads_;
  std::uint64_t pollToken_ = 0;
};

}  // namespace Zuq::Engine
