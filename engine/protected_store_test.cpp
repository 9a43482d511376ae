/*
 * Checks the file store's modes and whole-value replacement, the name rule on both stores, and
 * which store a world returns. The file tests work in a temporary folder that is removed after
 * each test.
 */
#include "engine/protected_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/world.h"

namespace Zuq::Engine {
namespace {

class FileProtectedStoreTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(root_); }
  // The process id keeps runs at the same time apart. Declared before folder_, which is built from
  // it.
  std::filesystem::path root_ =
      std::filesystem::temp_directory_path() / ("zuq-protected-" + std::to_string(getpid()));
  std::filesystem::path folder_ = root_ / "credentials";
};

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Drops the file type bits and keeps the permission bits.
  return st.st_mode & 0777;
}

TEST_F(FileProtectedStoreTest, AValueIsAFileOnlyTheUserReadsReplacedWhole) {
  FileProtectedStore store(folder_);
  std::string error;
  EXPECT_FALSE(store.Get("UserKey"));
  ASSERT_TRUE(store.Set("UserKey", "first", error)) << error;
  ASSERT_TRUE(store.Set("UserKey", "second", error)) << error;
  EXPECT_EQ(ModeOf(folder_), 0700u);
  EXPECT_EQ(ModeOf(folder_ / "UserKey"), 0600u);
  // No temporary file may be left beside the value after a replacement.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "UserKey.tmp"));
  EXPECT_EQ(FileProtectedStore(folder_).Get("UserKey"), "second") << "kept across instances";
  EXPECT_TRUE(store.Delete("UserKey"));
  EXPECT_FALSE(store.Get("UserKey"));
  EXPECT_TRUE(store.Delete("UserKey")) << "deleting what is gone is no failure";
}

TEST_F(FileProtectedStoreTest, ANameThatIsNotAPlainFileNameIsRefused) {
  FileProtectedStore files(folder_);
  MemoryProtectedStore memory;
  // Going through the interface puts both stores to the same names, so their rules cannot drift
  // apart unnoticed.
  for (IProtectedStore* store : std::initializer_list<IProtectedStore*>{&files, &memory}) {
    for (std::string_view name : {"", ".", "..", "../escape", "a/b", "a b", "key\n"}) {
      std::string error;
      EXPECT_FALSE(store->Set(name, "v", error)) << name;
      EXPECT_FALSE(error.empty());
      EXPECT_FALSE(store->Get(name));
      EXPECT_FALSE(store->Delete(name));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(root_ / "escape"));
}

TEST(ProtectedStoreTest, TheWorldsStoreIsTheInstalledOneElseMemory) {
  World world;
  IProtectedStore& store = IProtectedStore::Of(world);
  EXPECT_NE(dynamic_cast<MemoryProtectedStore*>(&store), nullptr);
  // The second call must return the store the first one made, not a new one.
  EXPECT_EQ(&IProtectedStore::Of(world), &store);
  auto& installed =
      IProtectedStore::Install(world, std::make_unique<FileProtectedStore>("/nonexistent"));
  EXPECT_EQ(&IProtectedStore::Of(world), &installed);
}

}  // namespace
}  // namespace Zuq::Engine
