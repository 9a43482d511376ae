/*
 * Stores named values either in a map or as one file per name, behind one interface that a world
 * hands out as a service. Both stores test names with the same rule before they write or delete.
 */
#include "engine/protected_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/atomic_file.h"
#include "engine/world.h"

namespace Zuq::Engine {

bool IsProtectedStoreName(std::string_view name) {
  return IsPlainFileName(name);
}

IProtectedStore& IProtectedStore::Of(World& world) {
  // The first call on a world without a store installs a memory store, so later calls return that
  // same one. Values in it are not carried over when another store is installed.
  if (IProtectedStore* store = world.FindService<IProtectedStore>()) return *store;
  return Install(world, std::make_unique<MemoryProtectedStore>());
}

IProtectedStore& IProtectedStore::Install(World& world, std::unique_ptr<IProtectedStore> store) {
  return world.SetService(std::move(store));
}

// ---------------------------------------------------------------- memory

std::optional<std::string> MemoryProtectedStore::Get(std::string_view name) {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemoryProtectedStore::Set(std::string_view name, const std::string& value,
                               std::string& error) {
  if (!IsProtectedStoreName(name)) {
    error = "not a protected store name";
    return false;
  }
  values_.insert_or_assign(std::string(name), value);
  return true;
}

bool MemoryProtectedStore::Delete(std::string_view name) {
  if (!IsProtectedStoreName(name)) return false;
  if (auto it = values_.find(name); it != values_.end()) values_.erase(it);
  return true;
}

// ---------------------------------------------------------------- files

std::optional<std::string> FileProtectedStore::Get(std::string_view name) {
  // Checked before the join, so a name like "../x" never becomes a path outside the folder.
  if (!IsProtectedStoreName(name)) return std::nullopt;
  std::ifstream in(folder_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileProtectedStore::Set(std::string_view name, const std::string& value, std::string& error) {
  if (!IsProtectedStoreName(name)) {
    error = "not a protected store name";
    return false;
  }
  std::error_code ec;
  // The mode is set only when the folder is made here; a folder that already exists keeps its own.
  if (!std::filesystem::is_directory(folder_, ec)) {
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
      error = "cannot make the folder: " + ec.message();
      return false;
    }
    // create_directories takes its mode from the process umask, so 0700 has to be set explicitly.
    if (::chmod(folder_.c_str(), 0700) != 0) {
      error = std::string("cannot set the folder's mode: ") + std::strerror(errno);
      return false;
    }
  }
  return ReplaceFileAtomically(folder_ / name, value, 0600, error);
}

bool FileProtectedStore::Delete(std::string_view name) {
  if (!IsProtectedStoreName(name)) return false;
  std::error_code ec;
  // Removing a missing file sets no error, so deleting an absent value succeeds, as in the memory
  // store.
  std::filesystem::remove(folder_ / name, ec);
  return !ec;
}

}  // namespace Zuq::Engine
