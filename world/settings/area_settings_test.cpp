// Area settings over the downloaded-settings loader on the scripted transport: a test record with
// an object member, a schedule and a per-language list, its managers (current and by id), a
// director, the schedule times and the language entries.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/http/scripted_transport.h"
#include "engine/localization/localization.h"
#include "engine/scene_object.h"
#include "foundation/settings/language_specific.h"
#include "foundation/settings/settings_testing.h"
#include "foundation/settings/text_auto_loader.h"
#include "world/settings/area_settings_manager.h"
#include "world/settings/schedule_times.h"

namespace Scenes::Field {
namespace {

using ::testing::ElementsAre;
using Util::IScheduled;
using Zuq::Engine::DateTimeOffset;
using Zuq::Engine::HttpOutcome;
using Zuq::Engine::TimeSpan;

// Kept in an optional by TestSettings, so a record without a stage can be told from one whose
// stage has empty members.
struct TestStage {
  std::string title;
  int seats = 0;
};
void from_json(const nlohmann::json& json, TestStage& stage) {
  SettingsJson::Read(json, "title", stage.title);
  SettingsJson::Read(json, "seats", stage.seats);
}

struct TestEvent : ScheduledEvent {
  std::string name;
};
void from_json(const nlohmann::json& json, TestEvent& event) {
  // The cast picks the ScheduledEvent overload; passing `event` itself would select this very
  // function again and recurse without end.
  from_json(json, static_cast<ScheduledEvent&>(event));
  SettingsJson::Read(json, "name", event.name);
}

struct TestTitle {
  std::string language;
  std::string text;
  // A view into `language`, valid only while the entry lives and its string is unchanged.
  std::string_view Language() const { return language; }
};
void from_json(const nlohmann::json& json, TestTitle& title) {
  SettingsJson::Read(json, "language", title.language);
  SettingsJson::Read(json, "text", title.text);
}

struct TestSettings {
  std::optional<TestStage> stage;
  std::vector<TestEvent> events;
  std::vector<TestTitle> titles;
  // Run as part of parsing: the schedule tests call only TryParseSettings and then find the due
  // times set, and an exception thrown here makes the whole text a parse failure.
  void Initialize() { ScheduleTimes::Initialize(events); }
};
void from_json(const nlohmann::json& json, TestSettings& settings) {
  SettingsJson::Read(json, "stage", settings.stage);
  SettingsJson::Read(json, "events", settings.events);
  SettingsJson::Read(json, "titles", settings.titles);
}

class TestManager : public AreaSettingsManager<TestManager, TestSettings> {};
class TestIndexedManager
    : public AreaSettingsManager<TestIndexedManager, TestSettings, ManagerRegistry::Indexed> {};

class TestDirector : public AreaDirector<TestManager> {
 public:
  // Shared pointers, so an applied record stays alive and can be compared by identity with the
  // manager's current one.
  std::vector<RecordPtr> applied;
  void SettingsUpdateHandler(const RecordPtr& record) override { applied.push_back(record); }
};

class TestIndexedDirector : public AreaDirector<TestIndexedManager> {
 public:
  std::vector<RecordPtr> applied;
  void SettingsUpdateHandler(const RecordPtr& record) override { applied.push_back(record); }
};

// A second is 10,000,000 ticks, so a minute is 600,000,000; the sums built from it need 64 bits.
constexpr std::int64_t kMinute = 60 * Zuq::Engine::kTicksPerSecond;
// 2024-05-01T01:00:00Z.
constexpr std::int64_t kT = Zuq::Engine::kUnixEpochTicks + 19'844LL * 1440 * kMinute + 60 * kMinute;

DateTimeOffset At(std::int64_t utcTicks) {
  return DateTimeOffset::FromUtcTicks(utcTicks);
}

std::shared_ptr<const TestSettings> Parsed(const std::string& text) {
  std::shared_ptr<const TestSettings> record;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  // After a failure the caller receives null, so a test that dereferences the result at once
  // relies on its text being valid.
  EXPECT_TRUE(TryParseSettings<TestSettings>(text, record)) << text;
  return record;
}

std::vector<DateTimeOffset> TimesOf(const TestSettings& settings) {
  std::vector<DateTimeOffset> times;
  for (const TestEvent& e : settings.events) times.push_back(e.Time());
  return times;
}

// One world with a scripted transport and a single loader, "Area". Managers made here name that
// loader, so a served body travels from transport to loader to each manager, and from there to its
// subscribers and directors, while the world is stepped.
class AreaSettingsTest : public ::testing::Test {
 protected:
  // Has to equal the address that the host document's template gives once {resource_host} is
  // filled in; a body scripted for another address would not answer the loader's fetch.
  static constexpr const char* kUrl = "https://res.test/settings/area.json";

  AreaSettingsTest() {
    auto owned = std::make_unique<Zuq::Engine::ScriptedTransport>();
    // Taken before the move, which leaves `owned` null.
    transport_ = owned.get();
    Zuq::Engine::Http::Install(world_, std::move(owned));
    world_.LoadSettingsAsset<Util::HostSettings>(
        "HostSettings",
        Util::Testing::HostDocument(
            {{"indexedUrls",
              {{{"id", "Area"}, {"url", "https://{resource_host}/settings/area.json"}}}}}));
    loader_ = &Util::Testing::AddConfigured<Util::TextAutoLoader>(world_, "Loader",
                                                                  [](Util::TextAutoLoader& l) {
                                                                    // Ties the loader to the "Area" entry of indexedUrls
                                                                    // above, and is also the name MakeManager puts in
                                                                    // textAutoLoaderId.
                                                                    l.id = "Area";
                                                                    // Has to admit the MsgId 1 that Reload sends, or the
                                                                    // notification would not lead to a new fetch.
                                                                    l.notificationMessageMask = 1;
                                                                  });
  }
  void Serve(std::string body) {
    // The script stays in force for later fetches: the first test reloads without serving again
    // and receives the same text. Serving another body changes what the next Reload brings.
    transport_->Script(kUrl, {HttpOutcome::Success, 200, std::move(body), {}}, 1);
  }
  // Fetches the text again, as a resource-update notification does.
  void Reload() {
    Zuqg::Protocol::Api::IdNotificationResponse push;
    push.Nid = Util::TextAutoLoader::kResourceFileUpdated;
    push.MsgId = 1;
    // Only starts the fetch; the text arrives during later frames, so a test steps the world
    // before it looks at the outcome.
    loader_->IdNotificationHandler(push);
  }
  template <class M>
  M& MakeManager(std::string id = "") {
    // Both members are set in the callback, ahead of wake: OnWake looks the loader up by
    // textAutoLoaderId, and the indexed registry takes `id` as its key. For an exclusive manager
    // the id has no effect.
    return Util::Testing::AddConfigured<M>(world_, "Manager", [id](M& m) {
      m.textAutoLoaderId = "Area";
      m.id = id;
    });
  }

  Zuq::Engine::World world_;
  // Not owned, like loader_ below: both point at things handed to world_ and must not be used
  // after it is gone.
  Zuq::Engine::ScriptedTransport* transport_;
  Util::TextAutoLoader* loader_;
};

TEST_F(AreaSettingsTest, ASubscriberIsCalledAtOnceWithARecordOrAtTheFirstParse) {
  Serve(R"({"stage": {"title": "Main", "seats": 3}})");
  auto& manager = MakeManager<TestManager>();
  std::vector<std::string> early;
  // Without an owner the handler stays until it is removed, and it refers to a local vector, so no
  // record may be raised after the test body ends.
  manager.AddOnSettingsUpdate(nullptr, [&](const auto& r) { early.push_back(r->stage->title); });
  EXPECT_TRUE(early.empty());
  // Enough frames for the loader's fetch to finish and its text to reach the manager.
  world_.StepFrames(3);
  ASSERT_THAT(early, ElementsAre("Main"));
  EXPECT_EQ(manager.Settings()->stage->seats, 3);

  std::vector<std::string> late;
  // The record is already there, so the handler runs inside this call and the check below needs no
  // frame.
  manager.AddOnSettingsUpdate(nullptr, [&](const auto& r) { late.push_back(r->stage->title); });
  EXPECT_THAT(late, ElementsAre("Main"));

  // The same text delivered again is parsed and raised again.
  Reload();
  world_.StepFrames(3);
  EXPECT_THAT(early, ElementsAre("Main", "Main"));
  EXPECT_THAT(late, ElementsAre("Main", "Main"));
}

TEST_F(AreaSettingsTest, ATextThatFailsIsLoggedAndKeepsThePreviousRecord) {
  Serve(R"({"stage": {"title": "Main"}})");
  auto& manager = MakeManager<TestManager>();
  world_.StepFrames(3);
  // A copy of the pointer, not a reference to the manager's member: it keeps the first record
  // alive, so an equal address later can only mean the same record.
  const auto first = manager.Settings();
  ASSERT_TRUE(first);
  int raised = 0;
  manager.AddOnSettingsUpdate(nullptr, [&](const auto&) { ++raised; });
  // Subscribing has just called the handler with the existing record, making the count 1; cleared
  // so that only later raises are counted.
  raised = 0;

  // An object that is never closed, hence malformed JSON; the expected log message ends with this
  // same text.
  Serve("{");
  Reload();
  world_.StepFrames(3);
  EXPECT_TRUE(world_.Log().Contains(
      Zuq::Engine::LogLevel::Error,
      "JSON のパースに失敗しました。フォーマットや BOM が含まれていないか確認してください。:\n {"));
  EXPECT_EQ(manager.Settings(), first);
  EXPECT_EQ(raised, 0);
}

TEST_F(AreaSettingsTest, IndexedManagersAreFoundByIdAndTheirDirectorsFollowThem) {
  Serve(R"({"stage": {"title": "Indexed"}})");
  // Both managers listen to the one loader, and each parses the text into a record of its own. The
  // pointer comparison at the end therefore tells b's record from a's, although their contents are
  // equal.
  auto& a = MakeManager<TestIndexedManager>("a");
  auto& b = MakeManager<TestIndexedManager>("b");
  EXPECT_EQ(TestIndexedManager::GetValue("a"), &a);
  EXPECT_EQ(TestIndexedManager::GetValue("b"), &b);
  EXPECT_EQ(TestIndexedManager::GetValue("c"), nullptr);

  auto& director = Util::Testing::AddConfigured<TestIndexedDirector>(
      world_, "Director", [](TestIndexedDirector& d) { d.id = "b"; });
  // Already found before any frame, since the lookup happens on wake; only the subscription waits
  // for the first frame.
  EXPECT_EQ(director.FollowedManager(), &b);
  world_.StepFrames(3);
  // Exactly one, whichever comes first: a record present at subscription is handed over at once,
  // and one parsed later is raised once.
  ASSERT_EQ(director.applied.size(), 1u);
  EXPECT_EQ(director.applied[0], b.Settings());
}

TEST_F(AreaSettingsTest, ADirectorAppliesTheRecordBeforeItsFirstFrameAndStopsWhenDestroyed) {
  Serve(R"({"stage": {"title": "One"}})");
  auto& manager = MakeManager<TestManager>();
  // Loads the record before the director exists, so the director can get it only through the
  // immediate call made when it subscribes.
  world_.StepFrames(3);
  auto& director = world_.CreateObject("Director").AddComponent<TestDirector>();
  EXPECT_TRUE(director.applied.empty());  // not before its first frame
  world_.Step();
  ASSERT_EQ(director.applied.size(), 1u);
  EXPECT_EQ(director.applied[0]->stage->title, "One");

  // From here on `director` must not be used; the remaining checks look at the manager alone.
  world_.Destroy(director.sceneObject());
  world_.Step();
  Reload();
  world_.StepFrames(3);  // raised to nobody; nothing dangles
  EXPECT_TRUE(manager.Settings());
}

TEST_F(AreaSettingsTest, AManagerWithoutItsLoaderWarnsAndStaysWithoutSettings) {
  // OnWake finds no loader of this name, warns and returns before subscribing, so the text served
  // for other loaders could never reach this manager.
  auto& manager = Util::Testing::AddConfigured<TestManager>(
      world_, "Manager", [](TestManager& m) { m.textAutoLoaderId = "Nowhere"; });
  world_.StepFrames(3);
  EXPECT_FALSE(manager.Settings());
  // The quotes belong to the expected text because the message puts them around the id.
  EXPECT_TRUE(world_.Log().Contains(Zuq::Engine::LogLevel::Warning, "\"Nowhere\""));
}

// ---- the record reader

TEST(SettingsRecordTest, KeysAreReadByExactNameAndOthersIgnoredAfterAByteOrderMark) {
  // The byte order mark needs an ordinary literal, as a raw one would keep the escapes as plain
  // characters. "Stage" and "stage" are two different keys, and only the second is read.
  auto record = Parsed(
      "\xEF\xBB\xBF"
      R"({"Stage": {"title": "x"}, "stage": {"title": "y", "extra": 1}, "unknown": [1]})");
  ASSERT_TRUE(record);
  ASSERT_TRUE(record->stage);
  EXPECT_EQ(record->stage->title, "y");
  EXPECT_FALSE(Parsed(R"({"stage": null})")->stage);  // null reads as absent
}

// The first two texts are not JSON, and the next two are JSON but not objects. The others have a
// member of the wrong kind: a number for an object, a string for a number, an object for a list,
// and 1e20, which no int can hold.
TEST(SettingsRecordTest, TextsThatCannotBecomeTheRecordFail) {
  for (const char* text : {"{", "", "[1]", "5", R"({"stage": 5})", R"({"stage": {"seats": "3"}})",
                           R"({"events": {}})", R"({"stage": {"seats": 1e20}})"}) {
    // Starts out non-null so that the second check proves a failure clears the pointer instead of
    // leaving the old record in it.
    std::shared_ptr<const TestSettings> record = std::make_shared<TestSettings>();
    EXPECT_FALSE(TryParseSettings<TestSettings>(text, record)) << text;
    EXPECT_FALSE(record) << text;
  }
}

// ---- schedule times

TEST(ScheduleTimesTest, OffsetsCountFromTheLastAbsoluteTime) {
  auto record = Parsed(R"({"events": [{"time": "2024-05-01T10:00:00+09:00"},
                                      {"timeOffset": "00:05"}, {"timeOffset": "00:10"}]})");
  // 10:00 at +09:00 is 01:00 UTC, which is kT. The third event is due at kT + 10 minutes, not 15,
  // as its offset ignores the second event's.
  EXPECT_THAT(TimesOf(*record), ElementsAre(At(kT), At(kT + 5 * kMinute), At(kT + 10 * kMinute)));

  // T2 with its own offset; the next offset counts from T2, not from T2 + 1 min.
  record = Parsed(R"({"events": [{"time": "2024-05-01T02:00:00Z", "timeOffset": "00:01"},
                                 {"timeOffset": "00:03"}]})");
  const std::int64_t t2 = kT + 60 * kMinute;
  // Due at 02:01 and 02:03; counting from the first event's due time would have given 02:04.
  EXPECT_THAT(TimesOf(*record), ElementsAre(At(t2 + kMinute), At(t2 + 3 * kMinute)));

  // Neither: the first instant of the calendar, due at once; empty texts count as absent.
  record = Parsed(R"({"events": [{}, {"time": "", "timeOffset": ""}]})");
  EXPECT_THAT(TimesOf(*record), ElementsAre(At(0), At(0)));
}

TEST(ScheduleTimesTest, RepeatMarksReadOnlyTheirTwoNames) {
  auto record = Parsed(R"({"events": [{"repeatControl": "Anchor"}, {"repeatControl": "GoBack"},
                                      {"repeatControl": "x"}, {}, {"repeatControl": "anchor"}]})");
  std::vector<IScheduled::RepeatControlEnum> marks;
  for (const TestEvent& e : record->events) marks.push_back(e.RepeatControl());
  using Mark = IScheduled::RepeatControlEnum;
  // Matching is exact: "x", an absent mark and the lower-case "anchor" all give Nop.
  EXPECT_THAT(marks, ElementsAre(Mark::Anchor, Mark::GoBack, Mark::Nop, Mark::Nop, Mark::Nop));
}

TEST(ScheduleTimesTest, OffsetTextsAndTheirFailures) {
  struct Case {
    std::string offset;
    std::optional<std::int64_t> ticks;  // from T; none: the record fails
  };
  // A lone number is days, so "5" is 5 * 1440 minutes. "1.02:03:04.5" is 1 day, 2 hours, 3 minutes
  // and 4.5 seconds, the last being 45,000,000 ticks. Seven decimals reach single ticks. Hours
  // stop at 23 and minutes at 59, so "24:00" and "00:60" fail.
  const Case cases[] = {
      {"5", 5 * 1440 * kMinute}, {"1.02:03:04.5", (1440 + 120 + 3) * kMinute + 45'000'000},
      {"-00:10", -10 * kMinute}, {"00:00:00.1234567", 1'234'567},
      {"24:00", std::nullopt},   {"00:60", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string text =
        R"({"events": [{"time": "2024-05-01T01:00:00Z", "timeOffset": ")" + c.offset + R"("}]})";
    std::shared_ptr<const TestSettings> record;
    // ASSERT, because a text that unexpectedly failed would leave `record` null for the
    // dereference below.
    ASSERT_EQ(TryParseSettings<TestSettings>(text, record), c.ticks.has_value()) << c.offset;
    if (c.ticks) {
      EXPECT_EQ(record->events[0].Time(), At(kT + *c.ticks)) << c.offset;
    }
  }
  // A malformed value anywhere in the schedule fails the whole record.
  for (const char* text : {
           R"({"events": [{"time": "2024-05-01T01:00:00Z"}, {"timeOffset": ""}, {"time": ""},
                          {"time": "2024-02-30T00:00:00Z"}]})",
           R"({"events": [{"time": "2024-05-01T10:00:00"}]})",
           R"({"events": [{"timeOffset": "-1"}]})",
           R"({"events": [{"time": "9999-12-31T00:00:00Z", "timeOffset": "1"}]})",
           R"({"events": [{"timeOffset": "10675199.02:48:05.4775807"}]})",
           R"({"events": [{"time": 5}]})",
       }) {
    std::shared_ptr<const TestSettings> record;
    // In order: a day that does not exist, after three valid events; a time without its offset;
    // one day before the calendar's first instant; one day past its end; a span of over ten
    // million days, too long even from the first instant; and a number where a text is expected.
    EXPECT_FALSE(TryParseSettings<TestSettings>(text, record)) << text;
  }
}

// ---- language entries

TEST(LanguageEntriesTest, TheSelectedLocalesEntryOrTheFirstWhenAsked) {
  Zuq::Engine::World world;
  auto& l10n = Zuq::Engine::Localization::Of(world);
  // "fr" has no entry in the titles below, which is what lets the fallback be seen.
  for (const char* code : {"en", "ja", "fr"}) l10n.AddLocale({code, code});
  auto record = Parsed(R"({"titles": [{"language": "en", "text": "Hello"},
                                      {"language": "ja", "text": "こんにちは"}]})");
  using Util::LanguageSpecificExtension;
  l10n.SelectLocale("ja");
  // The result points into record->titles, so `record` has to outlive its use.
  const TestTitle* title = LanguageSpecificExtension::OfCurrentLanguage(record->titles, false);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text, "こんにちは");
  l10n.SelectLocale("fr");
  title = LanguageSpecificExtension::OfCurrentLanguage(record->titles, true);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text, "Hello");
  // With false a missing language gives null; with true, as above, the first entry stands in.
  EXPECT_EQ(LanguageSpecificExtension::OfCurrentLanguage(record->titles, false), nullptr);
}

}  // namespace
}  // namespace Scenes::Field
