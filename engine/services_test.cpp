// The small services of the world: events, the log, the random generator and preferences.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/random.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

using ::testing::ElementsAre;

// ---------------------------------------------------------------- events

TEST(Event, ListenersAddedOrRemovedDuringARaiseWaitForTheNextOne) {
  Event<int> e;
  std::vector<std::string> calls;
  Event<int>::Token second = 0;
  e.Add([&](int v) {
    calls.push_back("first " + std::to_string(v));
    e.Remove(second);
    e.Add([&](int w) { calls.push_back("late " + std::to_string(w)); });
  });
  // The first listener captures this token by reference, since it is assigned only after that
  // listener is added.
  second = e.Add([&](int) { calls.push_back("second"); });
  e.Raise(1);
  // The removal takes effect at once, so the second listener misses its turn, while the late one
  // has to wait. The two listeners counted next are the first and the late one.
  EXPECT_THAT(calls, ElementsAre("first 1"));
  EXPECT_EQ(e.ListenerCount(), 2u);
  calls.clear();
  e.Clear();
  e.Raise(2);
  EXPECT_TRUE(calls.empty());
}

TEST(Event, AListenerBoundToAnOwnerIsDroppedOnceTheOwnerIsDestroyed) {
  World world;
  Event<> e;
  int calls = 0;
  SceneObject& owner = world.CreateObject("Owner");
  e.Add(owner, [&] { ++calls; });
  e.Raise();
  world.DestroyImmediate(owner);
  // The owner is gone, so this raise must not reach the listener; afterwards it no longer counts
  // either.
  e.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(e.ListenerCount(), 0u);
}

// ---------------------------------------------------------------- log

TEST(EngineLog, KeepsTheMostRecentLinesAndPassesEachToTheSink) {
  EngineLog log;
  std::vector<std::string> sunk;
  log.SetSink(
      [&](const LogEntry& e) { sunk.push_back(std::string(ToString(e.level)) + " " + e.text); });
  // With room for two, the third line pushes out the first. The sink still gets all three, but the
  // Info line can no longer be found in the log.
  log.SetCapacity(2);
  log.Info("起動しました");
  log.Warning("w");
  log.Error("e");
  EXPECT_THAT(sunk, ElementsAre("Info 起動しました", "Warning w", "Error e"));
  EXPECT_EQ(log.Entries().size(), 2u);
  EXPECT_FALSE(log.Contains(LogLevel::Info, "起動"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "e"));
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "e"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

// ---------------------------------------------------------------- random

TEST(Random, ASeedGivesTheSameSequenceEverywhere) {
  // xoshiro128** seeded by SplitMix64, computed independently.
  struct Case {
    std::uint64_t seed;
    std::uint32_t first[5];
  };
  // Seed 0 matters because xoshiro would put out only zeros from an all-zero state; the seeding
  // has to spread it into something else.
  const Case cases[] = {
      {0, {0xdec9045d, 0x9a089d75, 0xab77d362, 0xc3e16405, 0x5c95a8da}},
      {12345, {0x89f4befd, 0x94e95a78, 0x7a8293bc, 0xf0f3ccf8, 0x4b9122d4}},
  };
  for (const Case& c : cases) {
    Random r(c.seed);
    for (std::uint32_t expected : c.first) EXPECT_EQ(r.NextUInt32(), expected) << c.seed;
  }
  Random a(7), b(7);
  a.NextUInt32();
  b.Seed(7);
  EXPECT_EQ(Random(7).NextUInt32(), b.NextUInt32());
}

TEST(Random, RangesStayInsideTheirBounds) {
  Random r(99);
  struct Case {
    int min, max;
  };
  // The upper bound is exclusive, so {0, 1} can only give 0. The last case spans 4294967295
  // values, more than an int can hold, so computing max - min in int would overflow.
  const Case cases[] = {{0, 1},
                        {-5, 5},
                        {10, 13},
                        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}};
  for (Case c : cases) {
    for (int i = 0; i < 2000; ++i) {
      int v = r.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
    }
  }
  // An empty or reversed range answers its lower argument instead of failing.
  EXPECT_EQ(r.Range(4, 4), 4);
  EXPECT_EQ(r.Range(4, -2), 4);
  int seen[3] = {};
  for (int i = 0; i < 3000; ++i) ++seen[r.Range(0, 3)];
  // An even spread gives about 1000 of each value. The seed is fixed, so this check cannot fail by
  // chance from run to run.
  for (int n : seen) EXPECT_GT(n, 800);
  for (int i = 0; i < 2000; ++i) {
    double d = r.NextDouble();
    ASSERT_TRUE(d >= 0 && d < 1);
    float f = r.Range(-2.0f, 3.0f);
    // Unlike the int overload, the float range may return its upper bound.
    ASSERT_TRUE(f >= -2.0f && f <= 3.0f);
    ASSERT_LE(r.InsideUnitCircle().SqrMagnitude(), 1.0f);
  }
}

// ---------------------------------------------------------------- preferences

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuq-prefs-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(Preferences, ValuesSurviveASaveToAFileWithTheirKinds) {
  // Declared first and so destroyed last, after everything that uses the folder.
  TempDir dir;
  auto file = dir.path / "prefs.json";
  EngineLog log;
  {
    Preferences prefs(std::make_unique<JsonFilePreferenceStore>(file), log);
    prefs.SetInt("FrameRate", 30);
    prefs.SetFloat("BgmVolume", 0.8f);
    prefs.SetString("KeyMap", "Alternate1");
    prefs.SetString("UserGuid", "名前");
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.SaveCount(), 1);
  }
  nlohmann::json stored = nlohmann::json::parse(std::ifstream(file));
  // The volume must be stored as the short decimal 0.8. The float widened to double is about
  // 0.800000012, which would not compare equal to the parsed 0.8.
  EXPECT_EQ(
      stored,
      nlohmann::json::parse(
          R"({"FrameRate": 30, "BgmVolume": 0.8, "KeyMap": "Alternate1", "UserGuid": "名前"})"));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "prefs.json.tmp"));

  // A second instance over the same file, so the values have to come from disk and not from
  // memory.
  Preferences again(std::make_unique<JsonFilePreferenceStore>(file), log);
  EXPECT_EQ(again.GetInt("FrameRate", 60), 30);
  EXPECT_EQ(again.GetFloat("BgmVolume", 0), 0.8f);
  EXPECT_EQ(again.GetString("KeyMap"), "Alternate1");
  EXPECT_EQ(again.GetString("UserGuid"), "名前");
}

TEST(Preferences, GettersAnswerTheFallbackForMissingOrOtherKinds) {
  EngineLog log;
  auto store = std::make_unique<MemoryPreferenceStore>(
      R"({"i": 3, "f": 1.5, "s": "x", "big": 4294967296, "list": [1, 2]})");
  Preferences prefs(std::move(store), log);
  EXPECT_EQ(prefs.GetInt("missing", 60), 60);
  // A fraction is not cut down to an int: 1.5 gives the fallback 7, not 1.
  EXPECT_EQ(prefs.GetInt("f", 7), 7);
  EXPECT_EQ(prefs.GetInt("s", 7), 7);
  // 4294967296 is 2^32, one past the largest 32-bit unsigned value; truncating it to 32 bits would
  // give 0 instead of the fallback.
  EXPECT_EQ(prefs.GetInt("big", 7), 7);
  // Conversion goes one way only: an integer can be read as a float, but not as a string.
  EXPECT_EQ(prefs.GetFloat("i", 0), 3.0f);
  EXPECT_EQ(prefs.GetString("i", "d"), "d");
  EXPECT_TRUE(prefs.HasKey("list"));
  prefs.DeleteKey("s");
  EXPECT_FALSE(prefs.HasKey("s"));
  ASSERT_TRUE(prefs.Save());
  // Keys of kinds the engine does not read are kept.
  auto& memory = static_cast<MemoryPreferenceStore&>(prefs.Store());
  EXPECT_EQ(nlohmann::json::parse(*memory.Document())["list"], nlohmann::json::parse("[1, 2]"));
}

TEST(Preferences, ACorruptDocumentIsReportedAndAFailedSaveKeepsTheChanges) {
  EngineLog log;
  auto store = std::make_unique<MemoryPreferenceStore>("{not json");
  // Taken before the move, which hands over ownership but leaves the store at the same address, so
  // the test can still make its writes fail.
  MemoryPreferenceStore& memory = *store;
  Preferences prefs(std::move(store), log);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a JSON object"));
  EXPECT_FALSE(prefs.HasKey("x"));

  prefs.SetInt("x", 1);
  memory.FailWrites(true);
  EXPECT_FALSE(prefs.Save());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "preferences not saved"));
  // The change stays marked as unsaved, so the later Save writes it without another SetInt. Only
  // that successful write is counted.
  EXPECT_TRUE(prefs.HasUnsavedChanges());
  EXPECT_EQ(prefs.SaveCount(), 0);
  memory.FailWrites(false);
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(memory.Writes(), 1u);
}

TEST(Preferences, AFileInAMissingFolderFailsWithoutLeavingATemporaryFile) {
  TempDir dir;
  JsonFilePreferenceStore store(dir.path / "absent" / "prefs.json");
  std::string error;
  // The store does not create the missing folder; it returns false and describes the failure in
  // error.
  EXPECT_FALSE(store.Write("{}", error));
  EXPECT_THAT(error, ::testing::HasSubstr("temporary file"));
  EXPECT_FALSE(store.Read().has_value());
}

TEST(Preferences, TheWorldSavesUnsavedChangesWhenTornDown) {
  TempDir dir;
  auto file = dir.path / "prefs.json";
  {
    WorldOptions options;
    options.preferences = std::make_unique<JsonFilePreferenceStore>(file);
    World world(std::move(options));
    // Save is not called here; the write has to come from the world's destruction at the end of
    // this block.
    world.Prefs().SetInt("FrameRate", 45);
  }
  EXPECT_EQ(nlohmann::json::parse(std::ifstream(file))["FrameRate"], 45);
}

}  // namespace
}  // namespace Zuq::Engine
