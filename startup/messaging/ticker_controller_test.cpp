// The notice ticker on a 60 fps fake clock, fed through the message manager's event.

#include "startup/messaging/ticker_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "startup/messaging/message_manager.h"

namespace Messaging {
namespace {

using Channel = Message::ChannelType;

// The world is declared first because the members after it are made from it. The ticker sits on
// the parent and hides only its child "Band", so its own object stays active while nothing is
// shown.
struct TickerFixture {
  Zuq::Engine::World world;
  MessageManager& manager = world.CreateObject("Messages").AddComponent<MessageManager>();
  Zuq::Engine::SceneObject& band = world.CreateObject("Ticker");
  TickerController& ticker = band.AddComponent<TickerController>();
  Zuq::Engine::Text* text = nullptr;

  TickerFixture() {
    auto& bandObject = world.CreateObject("Band", &band.transform());
    bandObject.AddComponent<Zuq::Engine::RectTransform>().sizeDelta = {600, 40};
    ticker.rectMask2d = bandObject.AddComponent<Zuq::Engine::RectMask2D>();
    auto& textObject = world.CreateObject("Text", &bandObject.transform());
    textObject.AddComponent<Zuq::Engine::RectTransform>();
    text = &textObject.AddComponent<Zuq::Engine::Text>();
    ticker.text = text;
    ticker.tickerObject = bandObject;
    // Runs the ticker's first frame, which hides the band and subscribes to the manager. The
    // references above have to be set by then, and a notice sent earlier would not be heard.
    world.Step();
  }

  void Notice(Channel channel, std::shared_ptr<const Message> message) {
    manager.ReceiveMessage(channel, Message::SenderInfo::System(world), std::move(message));
  }
  float X() const { return text->GetComponent<Zuq::Engine::RectTransform>()->anchoredPosition.x; }
  bool Shown() const { return ticker.tickerObject->ActiveInHierarchy(); }
};

// 30 narrow characters at font size 20: 300 units wide.
const std::string kThreeHundred(30, 'n');

TEST(TickerTest, ANoticeRunsFromHalfItsWidthToPastTheBandInFifteenSeconds) {
  TickerFixture f;
  f.Notice(Channel::Notification, std::make_shared<TextMessage>(kThreeHundred));
  // There is no step after the notice: the routine runs up to its first wait inside the event
  // call, so the band and the start position are already set.
  EXPECT_TRUE(f.Shown());
  EXPECT_FLOAT_EQ(f.X(), 150);
  const auto* rect = f.text->GetComponent<Zuq::Engine::RectTransform>();
  EXPECT_FLOAT_EQ(rect->sizeDelta.x, 300);
  EXPECT_FLOAT_EQ(rect->sizeDelta.y, 20);
  int frames = 0;
  // The end is -600 - 150 = -750. At about one unit per frame the way from 150 takes some 900
  // frames, and the cap of 2000 keeps a stuck ticker from hanging the test.
  while (f.X() >= -750 && frames < 2000) {
    f.world.Step();
    ++frames;
  }
  EXPECT_GE(frames, 899);
  EXPECT_LE(frames, 901);
  f.world.Step();
  EXPECT_FALSE(f.Shown()) << "the band hides when none is left";
  EXPECT_FALSE(f.ticker.IsRunning());
}

TEST(TickerTest, NoticesRunOneAfterTheOtherEachFromItsOwnStart) {
  TickerFixture f;
  f.Notice(Channel::Notification, std::make_shared<TextMessage>(kThreeHundred));
  f.Notice(Channel::Notification, std::make_shared<TextMessage>("short"));  // 50 wide
  // The first line has already left the queue, so only the second is counted.
  EXPECT_EQ(f.ticker.QueuedCount(), 1u);
  std::vector<std::string> shown{f.text->text()};
  float previous = f.X();
  float restartedAt = 0;
  for (int i = 0; i < 2000 && f.ticker.IsRunning(); ++i) {
    f.world.Step();
    if (f.text->text() != shown.back()) {
      shown.push_back(f.text->text());
      restartedAt = f.X();
      // The second line starts in the same frame in which the first reaches -750, so the last
      // position seen before the change is one frame short of that, near -749.
      EXPECT_LT(previous, -748) << "the first ran to its end first";
    }
    previous = f.X();
  }
  EXPECT_EQ(shown, (std::vector<std::string>{kThreeHundred, "short"}));
  // Half of 50 is 25, and the tolerance allows for one frame of movement.
  EXPECT_NEAR(restartedAt, 25, 1.01) << "from the right edge again";
  EXPECT_LT(f.X(), -625);
  EXPECT_FALSE(f.Shown());
}

// The first two are dropped for their channel, the two stamps because they are not text messages.
// None reaches the queue, so the widget keeps its empty text.
TEST(TickerTest, OnlyTextLinesOnTheNotificationChannelAreShown) {
  TickerFixture f;
  f.Notice(Channel::System, std::make_shared<TextMessage>("maintenance"));
  f.Notice(Channel::Around, std::make_shared<TextMessage>("hi"));
  f.Notice(Channel::Notification, std::make_shared<ChatStampMessage>("star"));
  f.Notice(Channel::Notification, std::make_shared<OverheadStampMessage>("star"));
  f.world.Step();
  EXPECT_FALSE(f.Shown());
  EXPECT_FALSE(f.ticker.IsRunning());
  EXPECT_EQ(f.ticker.QueuedCount(), 0u);
  EXPECT_EQ(f.text->text(), "");
}

TEST(TickerTest, AGoneTickerNoLongerListens) {
  TickerFixture f;
  const auto listeners = f.manager.onMessageReceived.ListenerCount();
  f.world.Destroy(f.band);
  f.world.Step();
  EXPECT_EQ(f.manager.onMessageReceived.ListenerCount(), listeners - 1);
}

}  // namespace
}  // namespace Messaging
