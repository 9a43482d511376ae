// Downloaded settings texts over the scripted transport: retries on the injected clock, delivery
// in add order, a late subscriber, a throwing one, reloads by notification and the general
// settings holder on top.

#include "foundation/settings/text_auto_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/http/scripted_transport.h"
#include "engine/scene_object.h"
#include "foundation/settings/general_settings.h"
#include "foundation/settings/settings_testing.h"

namespace Util {
namespace {

using ::testing::ElementsAre;
using Zuq::Engine::HttpOutcome;
using Zuq::Engine::HttpResult;

// The fixture's URL template with {resource_host} filled in. Answers are scripted under this exact
// string, so the two must change together.
constexpr const char* kUrl = "https://res.test/settings/main.json";

// Gives each test its own world, in which HTTP goes to a scripted transport and the host settings
// map the id "Main" to kUrl.
class TextAutoLoaderTest : public ::testing::Test {
 protected:
  TextAutoLoaderTest() {
    auto owned = std::make_unique<Zuq::Engine::ScriptedTransport>();
    // Taken before ownership moves into the world on the next line. The raw pointer is kept for
    // scripting answers and inspecting requests, and it owns nothing.
    transport_ = owned.get();
    Zuq::Engine::Http::Install(world_, std::move(owned));
    world_.LoadSettingsAsset<HostSettings>(
        "HostSettings",
        Testing::HostDocument(
            {{"indexedUrls",
              {{{"id", "Main"}, {"url", "https://{resource_host}/settings/main.json"}}}}}));
  }
  TextAutoLoader& MakeLoader(std::uint64_t mask = 0) {
    return Testing::AddConfigured<TextAutoLoader>(world_, "Loader", [mask](TextAutoLoader& l) {
      l.id = "Main";
      l.notificationMessageMask = mask;
    });
  }
  // Scripts a successful answer for kUrl. A larger `afterFrames` keeps the download in flight long
  // enough for a test to act in the middle of it.
  void Ok(std::string body, int afterFrames = 1) {
    transport_->Script(kUrl, {HttpOutcome::Success, 200, std::move(body), {}}, afterFrames);
  }
  // Fills in just the kind and the message bits, the two fields that IdNotificationHandler reads.
  static std::shared_ptr<const Zuqg::Protocol::Api::IdNotificationResponse> Push(std::int16_t nid,
                                                                                 std::int64_t msg) {
    auto p = std::make_shared<Zuqg::Protocol::Api::IdNotificationResponse>();
    p->Nid = nid;
    p->MsgId = msg;
    return p;
  }
  Zuq::Engine::World world_;
  Zuq::Engine::ScriptedTransport* transport_;
};

TEST_F(TextAutoLoaderTest, AFailingServerIsAskedAtOnceThenEverySixtySeconds) {
  transport_->Script(kUrl, {HttpOutcome::ConnectionError, 0, "", "refused"});
  MakeLoader();
  world_.StepSeconds(125);
  // Requests go out near 0, 60 and 120 s; a fourth, near 180 s, would lie beyond the 125 s
  // stepped.
  EXPECT_EQ(transport_->Requests().size(), 3u);
}

TEST_F(TextAutoLoaderTest, ARetryIntervalBelowOneSecondCountsAsOne) {
  transport_->Script(kUrl, {HttpOutcome::ProtocolError, 500, "", "HTTP 500"});
  // Setting this after the loader is made is early enough: the routine reads the interval only
  // after a failed request, and the world has not stepped yet.
  MakeLoader().retryIntervalInSeconds = 0;
  world_.StepSeconds(3.5);
  // Waits of 1 s put requests near 0, 1, 2 and 3 s. Frames spent on the answers push the later
  // ones back, so the fourth may miss the 3.5 s and three are accepted as well.
  EXPECT_LE(transport_->Requests().size(), 4u);
  EXPECT_GE(transport_->Requests().size(), 3u);
}

TEST_F(TextAutoLoaderTest, SubscribersGetTheTextInAddOrderAndALateOneOnceAtOnce) {
  Ok("one");
  TextAutoLoader& loader = MakeLoader();
  std::vector<std::string> seen;
  loader.AddOnUpdate(nullptr, [&](const std::string& t) { seen.push_back("a:" + t); });
  // The throwing handler sits between the other two, so "b:one" can arrive only if the error is
  // contained.
  loader.AddOnUpdate(nullptr, [&](const std::string&) { throw std::runtime_error("broken"); });
  loader.AddOnUpdate(nullptr, [&](const std::string& t) { seen.push_back("b:" + t); });
  world_.StepFrames(3);
  EXPECT_THAT(seen, ElementsAre("a:one", "b:one"));
  EXPECT_TRUE(world_.Log().Contains(Zuq::Engine::LogLevel::Error, "broken"));
  seen.clear();
  loader.AddOnUpdate(nullptr, [&](const std::string& t) { seen.push_back("late:" + t); });
  EXPECT_THAT(seen, ElementsAre("late:one"));
  // Further frames show that the immediate call was not followed by a second delivery of the same
  // text.
  world_.StepFrames(3);
  EXPECT_THAT(seen, ElementsAre("late:one"));
}

TEST_F(TextAutoLoaderTest, ASubscriberBoundToADestroyedOwnerIsNotCalled) {
  // The answer takes two frames, and the owner is destroyed before the first of them.
  Ok("one", 2);
  TextAutoLoader& loader = MakeLoader();
  auto& owner = world_.CreateObject("Owner");
  int calls = 0;
  loader.AddOnUpdate(&owner, [&](const std::string&) { ++calls; });
  world_.Destroy(owner);
  world_.StepFrames(4);
  EXPECT_EQ(calls, 0);
  // The text did arrive, so the zero calls are due to the destroyed owner and not to a load that
  // failed.
  EXPECT_TRUE(loader.Text().has_value());
}

TEST_F(TextAutoLoaderTest, NotificationsReloadOnlyForItsMaskAndALaterOneCancelsTheFirst) {
  Ok("first");
  // The client and its source are in place before the world steps, because the loader looks for a
  // connection source just once, in its first frame.
  auto& client = world_.CreateObject("Client").AddComponent<ZuqgNetworkClient::NetworkClient>();
  auto& source =
      world_.CreateObject("ConnectionManager").AddComponent<Testing::FakeConnectionSource>();
  source.client = &client;
  TextAutoLoader& loader = MakeLoader(0b0100);
  std::vector<std::string> seen;
  loader.AddOnUpdate(nullptr, [&](const std::string& t) { seen.push_back(t); });
  world_.StepFrames(3);
  ASSERT_THAT(seen, ElementsAre("first"));

  client.OnIdNotification.Raise(Push(100, 0b1011));  // disjoint mask
  client.OnIdNotification.Raise(Push(10, 0b0100));   // another kind
  world_.StepFrames(3);
  // 0b1011 & 0b0100 is 0, and the second push has the right bit but Nid 10 instead of 100, so the
  // first load's request is still the only one.
  EXPECT_EQ(transport_->Requests().size(), 1u);

  // The answer needs three frames and one is stepped before the next push, so "second" is still in
  // flight when its load is replaced.
  Ok("second", 3);
  client.OnIdNotification.Raise(Push(100, 0b0110));
  world_.Step();
  Ok("third", 3);
  client.OnIdNotification.Raise(Push(100, 0b0100));
  world_.StepFrames(5);
  // One request each for "first", "second" and "third". The single cancel belongs to "second",
  // whose body therefore never reaches the subscriber.
  EXPECT_EQ(transport_->Requests().size(), 3u);
  EXPECT_THAT(transport_->Cancels(), ElementsAre(kUrl));
  EXPECT_THAT(seen, ElementsAre("first", "third"));
}

TEST_F(TextAutoLoaderTest, AnIdWithoutUrlRequestsNothing) {
  Testing::AddConfigured<TextAutoLoader>(world_, "Loader",
                                         [](TextAutoLoader& l) { l.id = "Unknown"; });
  // Longer than the default retry interval of 60 s, so a retry would show up here as well as a
  // first request.
  world_.StepSeconds(70);
  EXPECT_TRUE(transport_->Requests().empty());
  EXPECT_EQ(world_.Log().Count(Zuq::Engine::LogLevel::Warning), 0u);
}

TEST_F(TextAutoLoaderTest, AHolderParsesEachTextAndKeepsItsStoreOnABadOne) {
  Ok(R"({"a": true})");
  TextAutoLoader& loader = MakeLoader(1);
  auto& holder =
      Testing::AddConfigured<GeneralSettingsHolder>(world_, "Holder", [](GeneralSettingsHolder& h) {
        h.id = "MainSettings";
        h.textAutoLoaderId = "Main";
      });
  auto& applier = world_.CreateObject("Door").AddComponent<GeneralSettingsApplierBool>();
  // The chain under test runs by id: the applier names the holder, and the holder names the
  // loader.
  applier.settingsHolderId = "MainSettings";
  applier.key = "a";
  std::vector<bool> seen;
  applier.onUpdate.Add([&](bool v) { seen.push_back(v); });
  world_.StepFrames(3);
  EXPECT_THAT(seen, ElementsAre(false, true));  // the default first, then the text's value

  // The text is valid JSON but an array, not an object with keys. The stored value of "a"
  // survives, and the applier is not called again.
  holder.JsonChangeHandler("[1, 2]");
  EXPECT_TRUE(holder.GetBool("a"));
  EXPECT_THAT(seen, ElementsAre(false, true));
  (void)loader;
}

}  // namespace
}  // namespace Util
