#pragma once

// Stored preferences: typed values (int, float, string) by key, kept in memory and written to a
// store on Save. The document is JSON ({"FrameRate": 60, "BgmVolume": 0.8, "KeyMap": "..."});
// keys of other kinds found in it are kept as they are. Main thread only.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zuq::Engine {

class EngineLog;

// Where the preference document lives.
class IPreferenceStore {
 public:
  virtual ~IPreferenceStore() = default;
  // The stored document, or nothing when none has been stored yet.
  virtual std::optional<std::string> Read() = 0;
  // Replaces the stored document; false (with `error` set) when it could not.
  virtual bool Write(const std::string& document, std::string& error) = 0;
};

// Keeps the document in memory; for tests.
class MemoryPreferenceStore final : public IPreferenceStore {
 public:
  MemoryPreferenceStore() = default;
  explicit MemoryPreferenceStore(std::string document) : document_(std::move(document)) {}
  std::optional<std::string> Read() override { return document_; }
  bool Write(const std::string& document, std::string& error) override;
  const std::optional<std::string>& Document() const { return document_; }
  std::size_t Writes() const { return writes_; }
  // Makes the next writes fail, as a full disk would.
  void FailWrites(bool fail) { failWrites_ = fail; }

 private:
  std::optional<std::string> document_;
  std::size_t writes_ = 0;
  bool failWrites_ = false;
};

// A JSON file, replaced atomically: the new document is written and synced to a temporary file
// beside it, then renamed over it, so a crash during a save leaves the old file or the new one,
// never a torn one.
class JsonFilePreferenceStore final : public IPreferenceStore {
 public:
  explicit JsonFilePreferenceStore(std::filesystem::path path) : path_(std::move(path)) {}
  std::optional<std::string> Read() override;
  bool Write(const std::string& document, std::string& error) override;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class Preferences {
 public:
  // Reads the store at once; a document that is not a JSON object is logged and ignored (it is
  // replaced at the next save).
  Preferences(std::unique_ptr<IPreferenceStore> store, EngineLog& log);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Each getter answers `fallback` when the key is missing or holds another kind of value (a
  // float getter also reads an integer).
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  std::string GetString(std::string_view key, std::string fallback = {}) const;
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every value to the store; false, logged, when the store refused.
  bool Save();
  bool HasUnsavedChanges() const { return dirty_; }
  // Successful saves so far.
  int SaveCount() const { return saves_; }
  IPreferenceStore& Store() { return *store_; }

 private:
  struct Values;
  std::unique_ptr<IPreferenceStore> store_;
  EngineLog& log_;
  std::unique_ptr<Values> values_;
  bool dirty_ = false;
  int saves_ = 0;
};

}  // namespace Zuq::Engine
