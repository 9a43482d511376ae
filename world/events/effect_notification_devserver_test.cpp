// Scene effects switched by the development venue server's id notifications, to a client signed
// in on loopback: a table of entries over one scene object and one template.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "client/test_support.h"
#include "engine/assets/asset_catalog.h"
#include "foundation/settings/settings_testing.h"
#include "world/events/effect_notification_handler.h"

namespace Scenes::Field {
namespace {

using Action = EffectNotificationHandler::EffectSettings::Action;
using Zuq::Engine::SceneObject;
using ZuqgNetworkClient::testing::ClientWorld;
using ZuqgNetworkClient::testing::DefaultAccount;
using ZuqgNetworkClient::testing::LoopbackOptions;

constexpr std::int16_t kSwitchEffect = 200;
constexpr std::int64_t kBit3 = 0x8;
constexpr std::int64_t kMark = std::int64_t{1} << 62;

// Copies of the template effect.
class Confetti : public Zuq::Engine::Component {};

class EffectNotificationTest : public ::testing::Test {
 protected:
  EffectNotificationTest() : server_(LoopbackOptions()), w_(server_) {
    w_.world.CreateObject("Connection").AddComponent<Util::Testing::FakeConnectionSource>().client =
        &w_.client;
    auto& catalog = Zuq::Engine::AssetCatalog::Of(w_.world);
    catalog.AddPrefab("Effects/Confetti", [](SceneObject& root) { root.AddComponent<Confetti>(); });
    auto load = catalog.LoadPrefabAsync("Effects/Confetti");
    w_.world.Step();
    confetti_ = load.Result();
    lights_ = &w_.world.CreateObject("Lights");
    marker_ = &w_.world.CreateObject("Marker");  // switched last by every push the test waits for
    parent_ = &w_.world.CreateObject("Stage");
    handler_ = &w_.world.CreateObject("Effects").AddComponent<EffectNotificationHandler>();

    const auto login = w_.client.LoginAsFuture();
    EXPECT_TRUE(w_.StepUntil([&] { return login->IsComplete(); }));
    EXPECT_TRUE(login->Response());
  }

  void Entries(std::vector<EffectNotificationHandler::EffectSettings> entries) {
    // The marker's entry closes every list: bit 62 of the message flips it.
    entries.push_back({Action::ValueDependent, kSwitchEffect, 62, marker_, nullptr});
    handler_->effectSettingsList = std::move(entries);
  }
  // Pushes (nid, msgId) and, for the effects' id, waits until the handler has taken it: bit 62
  // is set so that the marker flips.
  void Push(std::int16_t nid, std::int64_t msgId) {
    const bool flip = !marker_->ActiveSelf();
    if (flip) msgId |= kMark;
    ASSERT_TRUE(server_.PushIdNotification(DefaultAccount().uid, nid, msgId));
    if (nid != kSwitchEffect) return;
    ASSERT_TRUE(w_.StepUntil([&] { return marker_->ActiveSelf() == flip; }));
  }
  std::size_t Copies() { return w_.world.FindObjectsOfType<Confetti>().size(); }

  Zuq::DevServer::VenueServer server_;
  ClientWorld w_;
  SceneObject* confetti_;
  SceneObject* lights_;
  SceneObject* marker_;
  SceneObject* parent_;
  EffectNotificationHandler* handler_;
};

TEST_F(EffectNotificationTest, AValueDependentSceneObjectFollowsItsBit) {
  Entries({{Action::ValueDependent, kSwitchEffect, 3, lights_, nullptr}});
  Push(kSwitchEffect, kBit3);
  EXPECT_TRUE(lights_->ActiveSelf());
  Push(kSwitchEffect, 0);
  EXPECT_FALSE(lights_->ActiveSelf());
}

TEST_F(EffectNotificationTest, EnableAndDisableActOnlyOnASetBit) {
  Entries({{Action::Enable, kSwitchEffect, 3, lights_, nullptr}});
  lights_->SetActive(false);
  Push(kSwitchEffect, 0);
  EXPECT_FALSE(lights_->ActiveSelf());
  Push(kSwitchEffect, kBit3);
  EXPECT_TRUE(lights_->ActiveSelf());

  Entries({{Action::Disable, kSwitchEffect, 3, lights_, nullptr}});
  Push(kSwitchEffect, 0);
  EXPECT_TRUE(lights_->ActiveSelf());
  Push(kSwitchEffect, kBit3);
  EXPECT_FALSE(lights_->ActiveSelf());
}

TEST_F(EffectNotificationTest, BitNumbersCountOnlyTheirLowSixBits) {
  for (int bit : {67, -61}) {
    Entries({{Action::ValueDependent, kSwitchEffect, bit, lights_, nullptr}});
    Push(kSwitchEffect, kBit3);
    EXPECT_TRUE(lights_->ActiveSelf()) << bit;
    Push(kSwitchEffect, 0);
    EXPECT_FALSE(lights_->ActiveSelf()) << bit;
  }
}

TEST_F(EffectNotificationTest,
       ATemplateSwitchedOnTwiceMakesTwoCopiesUnderItsParentAndOffDoesNothing) {
  Entries({{Action::ValueDependent, kSwitchEffect, 3, confetti_, parent_},
           {Action::Disable, kSwitchEffect, 4, confetti_, nullptr}});
  Push(kSwitchEffect, kBit3);
  Push(kSwitchEffect, kBit3);
  ASSERT_EQ(Copies(), 2u);
  for (Confetti* c : w_.world.FindObjectsOfType<Confetti>()) {
    EXPECT_EQ(c->transform().Parent(), &parent_->transform());
  }
  Push(kSwitchEffect, 0x10);  // off (bit 3 clear) and Disable (bit 4): nothing
  EXPECT_EQ(Copies(), 2u);
  EXPECT_TRUE(confetti_->IsTemplate());
}

TEST_F(EffectNotificationTest, OtherNotificationIdsDoNothingAndADestroyedHandlerIsUnsubscribed) {
  Entries({{Action::ValueDependent, kSwitchEffect, 3, lights_, nullptr}});
  lights_->SetActive(false);
  Push(201, kBit3);
  Push(kSwitchEffect, 0);  // taken after the 201 one: that changed nothing
  EXPECT_FALSE(lights_->ActiveSelf());

  w_.world.Destroy(handler_->sceneObject());
  w_.world.Step();
  ASSERT_TRUE(server_.PushIdNotification(DefaultAccount().uid, kSwitchEffect, kBit3));
  w_.world.StepFrames(30);  // a handler still subscribed would have switched the lights
  EXPECT_FALSE(lights_->ActiveSelf());
}

TEST(EffectNotificationHandlerTest, AnUnknownActionThrowsAfterTheEntriesBeforeIt) {
  Zuq::Engine::World world;
  SceneObject& lights = world.CreateObject("Lights");
  lights.SetActive(false);
  auto& handler = world.CreateObject("Effects").AddComponent<EffectNotificationHandler>();
  handler.effectSettingsList = {{Action::ValueDependent, kSwitchEffect, 3, &lights, nullptr},
                                {static_cast<Action>(3), kSwitchEffect, 3, &lights, nullptr}};
  Zuqg::Protocol::Api::IdNotificationResponse push;
  push.Nid = kSwitchEffect;
  push.MsgId = kBit3;
  EXPECT_THROW(handler.IdNotificationHandler(push), std::out_of_range);
  EXPECT_TRUE(lights.ActiveSelf());
  push.Nid = 201;  // entries of other ids are not read
  EXPECT_NO_THROW(handler.IdNotificationHandler(push));
}

}  // namespace
}  // namespace Scenes::Field
