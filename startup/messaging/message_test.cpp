// The chat wire text of every message kind, read back and refused, and the conversions between
// channels and chat targets.

#include "startup/messaging/message.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/world.h"

namespace Messaging {
namespace {

namespace Api = Zuqg::Protocol::Api;
using Channel = Message::ChannelType;

// What each kind makes of a text: its payload, or none when it refuses the text.
struct Parsed {
  // An empty optional means the kind refused the text, while an engaged empty string means it
  // accepted an empty payload, as the three string kinds do for "0".
  std::optional<std::string> text, chatStamp, overheadStamp;
  std::optional<std::int64_t> phrase;
  std::optional<std::int32_t> emote;
};

// Offers the same wire text to all five parsers. Each fills its own pointer, which is read only
// after that parser returned true, so one refusal does not affect the others.
Parsed ParseAll(std::string_view wire) {
  Parsed p;
  std::shared_ptr<const TextMessage> text;
  if (TextMessage::TryParse(wire, text)) p.text = text->Text();
  std::shared_ptr<const ChatStampMessage> chatStamp;
  if (ChatStampMessage::TryParse(wire, chatStamp)) p.chatStamp = chatStamp->StampId();
  std::shared_ptr<const OverheadStampMessage> overhead;
  if (OverheadStampMessage::TryParse(wire, overhead)) p.overheadStamp = overhead->StampId();
  std::shared_ptr<const FixedPhraseMessage> phrase;
  if (FixedPhraseMessage::TryParse(wire, phrase)) p.phrase = phrase->PhraseId();
  std::shared_ptr<const EmotionMessage> emote;
  if (EmotionMessage::TryParse(wire, emote)) p.emote = static_cast<std::int32_t>(emote->Emotion());
  return p;
}

// The first character alone is the version and the payload follows with no separator or length.
// The phrase -7 therefore becomes "0-7", and Clap, whose number is 18, becomes "018". The kind is
// not in the text, so the chat stamp and the overhead stamp both write "0star" and only Type()
// tells them apart.
TEST(MessageWireTextTest, EachKindWritesTheVersionDigitThenItsPayload) {
  struct Case {
    std::shared_ptr<const Message> message;
    std::uint8_t type;
    std::string wire;
  };
  const Case cases[] = {
      {std::make_shared<TextMessage>("hello"), 0, "0hello"},
      {std::make_shared<TextMessage>(""), 0, "0"},
      {std::make_shared<FixedPhraseMessage>(1234567890123), 1, "01234567890123"},
      {std::make_shared<FixedPhraseMessage>(-7), 1, "0-7"},
      {std::make_shared<ChatStampMessage>("star"), 2, "0star"},
      {std::make_shared<EmotionMessage>(Emotion::Clap), 3, "018"},
      {std::make_shared<OverheadStampMessage>("star"), 4, "0star"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.message->Dump(), c.wire);
    EXPECT_EQ(c.message->Type(), c.type) << c.wire;
  }
}

// The string kinds accept whatever follows the version digit, even nothing. The number kinds need
// the whole payload to be one number that fits: a leading or trailing space, a plus sign, letters
// or an empty payload is refused.
TEST(MessageWireTextTest, ReadingBackTakesTheTextKindsAsTheyAreAndTheNumbersWhole) {
  struct Case {
    std::string wire;
    std::optional<std::string> text;  // the same for both stamp kinds
    std::optional<std::int64_t> phrase;
    std::optional<std::int32_t> emote;
  };
  // The limits differ by width. 2147483648 is still a phrase but no emote, -2147483648 is the
  // lowest value both take, and 9223372036854775808 is one past the 64-bit range, so only the
  // string kinds keep it.
  const Case cases[] = {
      {"0hello", "hello", {}, {}},
      {"hello", {}, {}, {}},  // no version digit
      {"", {}, {}, {}},
      {"1hello", {}, {}, {}},  // another version
      {"0", "", {}, {}},
      {"018", "18", 18, 18},
      {"01234567890123", "1234567890123", 1234567890123, {}},
      {"0abc", "abc", {}, {}},
      {"02147483648", "2147483648", 2147483648, {}},  // one past the emote width
      {"0-2147483648", "-2147483648", -2147483648LL, -2147483647 - 1},
      {"09223372036854775808", "9223372036854775808", {}, {}},
      {"0 18", " 18", {}, {}},
      {"018 ", "18 ", {}, {}},
      {"0+18", "+18", {}, {}},
      {"0ハロー", "ハロー", {}, {}},
  };
  for (const auto& c : cases) {
    const Parsed p = ParseAll(c.wire);
    EXPECT_EQ(p.text, c.text) << c.wire;
    EXPECT_EQ(p.chatStamp, c.text) << c.wire;
    EXPECT_EQ(p.overheadStamp, c.text) << c.wire;
    EXPECT_EQ(p.phrase, c.phrase) << c.wire;
    EXPECT_EQ(p.emote, c.emote) << c.wire;
  }
}

// A null result has two meanings, and the flag separates them: type 1 with "0abc" is a known kind
// with a bad payload, while type 9 is no kind at all.
TEST(MessageWireTextTest, ParseByTypeKnowsTheFiveKinds) {
  bool known = false;
  auto emote = ParseWireText(3, "018", known);
  EXPECT_TRUE(known);
  // The result is held through the base type, so the cast checks which kind was built. It also
  // yields null for a null result, which makes this line cover both failures.
  ASSERT_NE(dynamic_cast<const EmotionMessage*>(emote.get()), nullptr);
  EXPECT_EQ(ParseWireText(1, "0abc", known), nullptr);
  EXPECT_TRUE(known);
  EXPECT_EQ(ParseWireText(9, "0abc", known), nullptr);
  EXPECT_FALSE(known);
  EXPECT_EQ(ParseWireText(255, "0abc", known), nullptr);
  EXPECT_FALSE(known) << "a local line is never received";
}

// A phrase built from a localized string takes its number from the entry name, so "1001" gives
// 1001, while a word or an empty name throws from the constructor.
TEST(MessageTest, LocalLinesHaveNoWireTextAndPhrasesNeedANumericEntry) {
  const LocalizedStringMessage local(Zuq::Engine::LocalizedString("Chat", "TooFrequent"));
  EXPECT_EQ(local.Type(), 255);
  EXPECT_THROW((void)local.Dump(), std::logic_error);
  EXPECT_EQ(FixedPhraseMessage(Zuq::Engine::LocalizedString("FixedPhrase", "1001")).PhraseId(),
            1001);
  EXPECT_THROW(FixedPhraseMessage(Zuq::Engine::LocalizedString("FixedPhrase", "Hello")),
               std::invalid_argument);
  EXPECT_THROW(FixedPhraseMessage(Zuq::Engine::LocalizedString("FixedPhrase", "")),
               std::invalid_argument);
}

// The two directions are not inverses. Event, System and Notification all become the system
// target, and on the way back target 0 gives System, so the other two cannot be recovered.
TEST(MessageTest, ChannelsConvertToChatTargetsAndBack) {
  struct ToTarget {
    Channel channel;
    bool ok;
    Api::ChatTargetType target;
  };
  const ToTarget toTarget[] = {
      {Channel::Around, true, Api::ChatTargetType::local},
      {Channel::Party, true, Api::ChatTargetType::party},
      {Channel::Direct, true, Api::ChatTargetType::direct},
      {Channel::Event, true, Api::ChatTargetType::system},
      {Channel::System, true, Api::ChatTargetType::system},
      {Channel::Notification, true, Api::ChatTargetType::system},
      {Channel::Group, false, Api::ChatTargetType::system},
      {static_cast<Channel>(99), false, Api::ChatTargetType::system},
  };
  for (const auto& c : toTarget) {
    // Starts at a value other than system, so the two refused rows also prove that a failed
    // conversion still writes system into the output.
    Api::ChatTargetType target = Api::ChatTargetType::direct;
    EXPECT_EQ(Message::TryConvert(c.channel, target), c.ok) << static_cast<int>(c.channel);
    EXPECT_EQ(target, c.target) << static_cast<int>(c.channel);
  }
  struct ToChannel {
    std::int32_t target;
    std::optional<Channel> channel;
  };
  const ToChannel toChannel[] = {
      {0, Channel::System}, {1, Channel::Around}, {2, Channel::Party}, {3, Channel::Direct},
      {4, std::nullopt},    {255, std::nullopt},  {-1, std::nullopt},
  };
  for (const auto& c : toChannel) {
    // Group is a channel that no row expects, so a successful conversion that left the output
    // alone would show up below.
    Channel channel = Channel::Group;
    const bool ok = Message::TryConvert(c.target, channel);
    EXPECT_EQ(ok, c.channel.has_value()) << c.target;
    if (ok) {
      EXPECT_EQ(channel, *c.channel) << c.target;
    }
  }
}

TEST(MessageTest, TheSharedSendersAreMadeOncePerWorldAtTheirFirstUse) {
  Zuq::Engine::World world;
  world.Step();
  auto error = Message::SenderInfo::Error(world);
  // This compares pointers: the call without a world has to return the very object that the call
  // with one made.
  EXPECT_EQ(error, Message::SenderInfo::Error());
  EXPECT_EQ(error->Type, Message::SenderInfo::SenderType::Error);
  EXPECT_EQ(error->Name, "Error");
  EXPECT_EQ(error->UserId, 0);
  EXPECT_FALSE(error->SceneObject);
  // No step lies between the first Error call and this line, so the clock still shows the time at
  // which the sender was made.
  EXPECT_EQ(error->ClientTime, world.Clock().UtcNowTicks());
  auto system = Message::SenderInfo::System(world);
  EXPECT_EQ(system->Type, Message::SenderInfo::SenderType::System);
  EXPECT_EQ(system->Name, "System");
  // Another frame passes before the second System call, so equal pointers show that the sender is
  // kept and not made again.
  world.Step();
  EXPECT_EQ(Message::SenderInfo::System(world), system);
}

}  // namespace
}  // namespace Messaging
