// General settings: the classification of a text's members, refusals, typed lookups, Set, and
// the six appliers' readings.

#include "foundation/settings/general_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/settings/settings_testing.h"

namespace Util {
namespace {

using ::testing::ElementsAre;

struct Pair {
  int k = 0;
};
// The JSON library finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Pair. at() throws when "k" is missing, so a wrong object can't pass as the default
// 0.
void from_json(const nlohmann::json& j, Pair& p) {
  j.at("k").get_to(p.k);
}

TEST(GeneralSettingsTest, EachMemberGoesToTheMapOfItsKind) {
  GeneralSettings s = GeneralSettings::Parse(
      R"({"a": true, "n": 3, "x": 1.5, "s": "t", "o": {"k": 1}, "l": [1], "z": null,
          "e": 1e2, "big": 9223372036854775808, "min": -9223372036854775808})");
  EXPECT_TRUE(s.GetBool("a"));
  EXPECT_EQ(s.GetLong("n"), 3);
  EXPECT_EQ(s.GetDouble("x"), 1.5);
  EXPECT_EQ(s.GetString("s"), "t");
  EXPECT_EQ(s.GetObject<Pair>("o").k, 1);
  // Arrays and null have no map of their own: such a key is dropped, and no Has call reports it.
  for (const char* key : {"l", "z"}) {
    EXPECT_FALSE(s.HasBool(key) || s.HasLong(key) || s.HasDouble(key) || s.HasString(key) ||
                 s.HasObject(key))
        << key;
  }
  // The exponent makes 1e2 a floating-point number for the parser although its value is whole, so
  // it is looked up as a double.
  EXPECT_EQ(s.GetDouble("e"), 100.0);
  EXPECT_FALSE(s.HasLong("big"));  // beyond 64 signed bits: a double, never wrapped
  // 2^63 is a power of two and so exact as a double, which is why plain equality works here.
  EXPECT_EQ(s.GetDouble("big"), 9223372036854775808.0);
  EXPECT_EQ(s.GetLong("min"), INT64_MIN);
  // "n" exists, but as a long. A typed getter looks in its own map only and throws for a key
  // stored under another kind.
  EXPECT_THROW(s.GetBool("n"), std::out_of_range);
  std::optional<Pair> none;
  EXPECT_FALSE(s.TryGetObject("a", none));
}

TEST(GeneralSettingsTest, ARootThatIsNotAnObjectIsRefusedWithItsText) {
  try {
    GeneralSettings::Parse("[1, 2]");
    // Reached only when Parse did not throw; without it a silent success would pass the test.
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "JSON must be an object:\n[1, 2]");
  }
  std::optional<GeneralSettings> out;
  // Two kinds of refusal: valid JSON with the wrong root, then text that is no JSON at all.
  // Neither may throw or fill out.
  EXPECT_FALSE(GeneralSettings::TryParse("[1, 2]", out));
  EXPECT_FALSE(GeneralSettings::TryParse("{", out));
  EXPECT_FALSE(out.has_value());
  EXPECT_TRUE(GeneralSettings::TryParse("{}", out));
}

TEST(GeneralSettingsTest, SetLeavesTheKeyInTheOtherMaps) {
  GeneralSettings s = GeneralSettings::Parse(R"({"n": 3})");
  // The same key now exists once as a bool and once as a long, and each getter still finds its own
  // value.
  s.Set("n", true);
  EXPECT_TRUE(s.GetBool("n"));
  EXPECT_EQ(s.GetLong("n"), 3);
}

class ApplierTest : public ::testing::Test {
 protected:
  GeneralSettingsHolder& Holder() {
    return Testing::AddConfigured<GeneralSettingsHolder>(
        world_, "Holder", [](GeneralSettingsHolder& h) { h.id = "MainSettings"; });
  }
  // The default holder id equals the one Holder() sets, so an applier binds to that holder unless
  // a test names another.
  template <class A>
  A& Applier(std::string key, std::string holder = "MainSettings") {
    auto& a = world_.CreateObject("Applier").AddComponent<A>();
    a.settingsHolderId = std::move(holder);
    a.key = std::move(key);
    return a;
  }
  Zuq::Engine::World world_;
};

TEST_F(ApplierTest, EachApplierReadsOnlyItsOwnMap) {
  GeneralSettingsHolder& holder = Holder();
  // 4294967298 is 2^32 + 2: the long applier reports it whole, the int applier only its low 32
  // bits, which are 2.
  holder.JsonChangeHandler(R"({"b": false, "i": 4294967298, "two": 2, "twoF": 2.0, "s": "x"})");
  auto& bReversed = Applier<GeneralSettingsApplierBool>("b");
  bReversed.reverse = true;
  auto& bMissing = Applier<GeneralSettingsApplierBool>("none");
  // reverse acts on a value that was found, not on the default: the missing key reports 0, while
  // the stored false of "b" is reported as 1.
  bMissing.reverse = true;
  auto& i = Applier<GeneralSettingsApplierInt>("i");
  auto& l = Applier<GeneralSettingsApplierLong>("i");
  auto& dOfInt = Applier<GeneralSettingsApplierDouble>("two");
  dOfInt.defaultValue = -1;
  auto& fOfFloat = Applier<GeneralSettingsApplierFloat>("twoF");
  // 2.0 is stored as a double because of its fraction part, so the int applier misses it and gives
  // -1. The double applier on the integer "two" misses in the same way.
  auto& iOfFloat = Applier<GeneralSettingsApplierInt>("twoF");
  iOfFloat.defaultValue = -1;
  auto& s = Applier<GeneralSettingsApplierString>("s");
  std::vector<std::string> seen;
  bReversed.onUpdate.Add([&](bool v) { seen.push_back("b " + std::to_string(v)); });
  bMissing.onUpdate.Add([&](bool v) { seen.push_back("missing " + std::to_string(v)); });
  i.onUpdate.Add([&](std::int32_t v) { seen.push_back("i " + std::to_string(v)); });
  l.onUpdate.Add([&](std::int64_t v) { seen.push_back("l " + std::to_string(v)); });
  dOfInt.onUpdate.Add([&](double v) { seen.push_back("d " + std::to_string(v)); });
  fOfFloat.onUpdate.Add([&](float v) { seen.push_back("f " + std::to_string(v)); });
  iOfFloat.onUpdate.Add([&](std::int32_t v) { seen.push_back("iF " + std::to_string(v)); });
  s.onUpdate.Add([&](const std::string& v) { seen.push_back("s " + v); });
  // Subscribing comes before this first step, as the appliers raise their values during it.
  world_.Step();
  EXPECT_THAT(seen, ElementsAre("b 1", "missing 0", "i 2", "l 4294967298", "d -1.000000",
                                "f 2.000000", "iF -1", "s x"));
}

TEST_F(ApplierTest, SetReRaisesEverySubscriberAndAMissingHolderGivesTheDefaultOnce) {
  GeneralSettingsHolder& holder = Holder();
  auto& a = Applier<GeneralSettingsApplierBool>("open");
  auto& lonely = Applier<GeneralSettingsApplierBool>("open", "Nobody");
  lonely.defaultValue = true;
  std::vector<std::string> seen;
  a.onUpdate.Add([&](bool v) { seen.push_back("a " + std::to_string(v)); });
  lonely.onUpdate.Add([&](bool v) { seen.push_back("lonely " + std::to_string(v)); });
  std::vector<bool> whole;
  world_.Step();
  // Registering already calls the subscriber once with the current settings. That is the leading
  // false below, since no document has held "n" yet.
  holder.AddOnGeneralSettingsUpdate(
      nullptr, [&](const GeneralSettings& s) { whole.push_back(s.HasLong("n")); });
  holder.JsonChangeHandler(R"({"n": 1})");
  holder.Set("open", true);
  // "a" reports 0 at the first step, 0 again for a document without "open", then 1 after Set.
  // "lonely" has no holder to hear from, so its default comes once and never again.
  EXPECT_THAT(seen, ElementsAre("a 0", "lonely 1", "a 0", "a 1"));
  EXPECT_THAT(whole, ElementsAre(false, true, true));  // Set raises with every key
}

}  // namespace
}  // namespace Util
