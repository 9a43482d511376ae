#pragma once

// Protected storage: credentials kept apart from the plain preferences, one value per name. The
// headless store keeps each in a file of its own that only the user may read (mode 0600, in a
// folder of mode 0700), replaced atomically. Names are plain file names ([A-Za-z0-9._-], not "."
// or ".."); any other is refused. Values are never logged. Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zuq::Engine {

class World;

class IProtectedStore {
 public:
  virtual ~IProtectedStore() = default;
  // The value stored under `name`; none when there is none (or the name is refused).
  virtual std::optional<std::string> Get(std::string_view name) = 0;
  // False, with `error` set, when the value could not be stored.
  virtual bool Set(std::string_view name, const std::string& value, std::string& error) = 0;
  // False when the name was refused or the value could not be removed; true when it is gone.
  virtual bool Delete(std::string_view name) = 0;

  // The world's store; a memory store when the program installed none.
  static IProtectedStore& Of(World& world);
  static IProtectedStore& Install(World& world, std::unique_ptr<IProtectedStore> store);
};

// Whether `name` is a name a protected store takes.
bool IsProtectedStoreName(std::string_view name);

// Keeps the values in memory; for tests and for runs that keep nothing.
class MemoryProtectedStore final : public IProtectedStore {
 public:
  std::optional<std::string> Get(std::string_view name) override;
  bool Set(std::string_view name, const std::string& value, std::string& error) override;
  bool Delete(std::string_view name) override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

class FileProtectedStore final : public IProtectedStore {
 public:
  // The folder is made (mode 0700) at the first Set.
  explicit FileProtectedStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::string> Get(std::string_view name) override;
  bool Set(std::string_view name, const std::string& value, std::string& error) override;
  bool Delete(std::string_view name) override;
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace Zuq::Engine
