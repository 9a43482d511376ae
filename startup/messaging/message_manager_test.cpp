// The message manager against the development server: two signed-in clients in one area, each
// with its own world, its own manager and fixture characters bound to the network views.

#include "startup/messaging/message_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/test_support.h"
#include "devserver/wire.h"
#include "foundation/core/local_player_marker.h"
#include "foundation/input/action_control_blocker.h"
#include "startup/messaging/command_distributor.h"

namespace Messaging {
namespace {

using namespace ZuqgNetworkClient::testing;
using Zuq::DevServer::Reader;
using Zuq::DevServer::Writer;
using Zuq::Engine::LogLevel;
using Channel = Message::ChannelType;
using SenderType = Message::SenderInfo::SenderType;

constexpr std::int64_t kAlice = 11;
// Bob's id is also spelled out in an expected warning ("UID 12 ..."), so a change here has to be
// made there too.
constexpr std::int64_t kBob = 12;
// The request that Around sends arrive as; the tests record and script it. The two push codes
// below go with the raw bodies given to PushToAlice.
constexpr std::int16_t kLocalChat = 0x7004;
constexpr std::int16_t kTypedChatPush = 0x7007;
constexpr std::int16_t kGroupChatPush = 0x700D;

// A character as the chat sees it: a name, an administrator bit, and what it was asked to play.
class FixtureCharacter : public Zuq::Engine::Component, public IChatCharacter {
 public:
  // None and an empty string both make the manager drop the sender's lines, so a fixture needs a
  // name before its lines can arrive.
  std::optional<std::string> name;
  bool administrator = false;
  // Both lists record the calls in order, so a test can check what was played and also that
  // nothing else was.
  std::vector<std::string> stamps;
  std::vector<Emotion> emotes;

  std::optional<std::string> DisplayName() const override { return name; }
  bool IsAdministrator() const override { return administrator; }
  void ShowOverheadStamp(const std::string& stampId) override { stamps.push_back(stampId); }
  void StartEmoteAnimation(Emotion emotion) override { emotes.push_back(emotion); }
  // A closed range, so a number such as 77 is unknown and lets a test reach the branch of React
  // that refuses to play.
  bool IsKnownEmotion(Emotion emotion) const override {
    return emotion >= Emotion::Wave && emotion <= Emotion::BanBan5Times;
  }
};

class LocalPlayerFixture : public Zuq::Engine::Component, public Util::ILocalPlayerMarker {};

// A flat copy of a received line that can be compared by value. The sender's clock and scene
// object are left out; tests that care about them read the ReceivedMessage itself.
struct Line {
  Channel channel;
  SenderType type;
  std::int64_t userId;
  std::string name;
  std::string text;  // the wire text of the message (a text message's text for local lines)

  bool operator==(const Line&) const = default;
};

// GoogleTest prints a Line through this operator when an expectation fails. The enums are cast
// because scoped enums have no stream output of their own.
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{channel " << static_cast<int>(l.channel) << ", sender " << static_cast<int>(l.type)
            << " " << l.userId << " \"" << l.name << "\", \"" << l.text << "\"}";
}

// Text messages give their bare text, other kinds their wire text: a received "0hi" shows as "hi",
// but phrase 42 as "042". A LocalizedStringMessage would throw here, as its Dump does.
Line LineOf(const ReceivedMessage& m) {
  const auto* text = dynamic_cast<const TextMessage*>(m.Message.get());
  return {m.Channel, m.Sender->Type, m.Sender->UserId, m.Sender->Name,
          text ? text->Text() : m.Message->Dump()};
}

// One signed-in user: a world with its client, message manager and own character.
struct ChatUser {
  // Must stay the first member: manager and self refer to components created in its world, and
  // members are initialised in the order of their declaration.
  ClientWorld w;
  MessageManager& manager;
  FixtureCharacter& self;
  std::vector<ReceivedMessage> received;
  std::vector<SentMessage> errors;

  ChatUser(VenueServer& server, std::int64_t uid, std::string name)
      : w(server, {}, Zuq::DevServer::MakeTestAccount(uid)),
        manager(w.world.CreateObject("Messages").AddComponent<MessageManager>()),
        self(w.world.CreateObject(name).AddComponent<FixtureCharacter>()) {
    // The name is moved only here because the initialiser list still needs it for CreateObject.
    self.name = std::move(name);
    // The manager finds a sender's character through the client's network attachments, so without
    // this the echo of an own line would be dropped as coming from nobody.
    w.client.GetNetworkPlayer().Attach(&self);
    // Both listeners capture this, so a ChatUser must stay at the address where it was built; the
    // fixture holds the two as plain members.
    manager.onMessageReceived.Add([this](const ReceivedMessage& m) { received.push_back(m); });
    manager.onSendingError.Add([this](const SentMessage& m) { errors.push_back(m); });
  }

  std::vector<Line> Lines() const {
    std::vector<Line> lines;
    for (const auto& m : received) lines.push_back(LineOf(m));
    return lines;
  }
  // Holds the warnings of the whole world since its log was last cleared, in log order. Errors are
  // left out, such as the one for a send without a client.
  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const auto& e : w.world.Log().Entries()) {
      if (e.level == LogLevel::Warning) out.push_back(e.text);
    }
    return out;
  }
};

class MessageManagerTest : public ::testing::Test {
 public:
  void SetUp() override {
    for (ChatUser* user : {&alice, &bob}) {
      auto login = user->w.client.LoginAsFuture();
      ASSERT_TRUE(StepBothUntil([&] { return login->IsComplete(); }));
      // A completed future may still have failed, so the response is checked separately from
      // completion.
      ASSERT_TRUE(login->Response());
      auto room = user->w.client.EnterRoomAsFuture(1);
      ASSERT_TRUE(StepBothUntil([&] { return room->IsComplete(); }));
      ASSERT_TRUE(room->Response());
    }
    // Each client must have a view of the other before the characters can be attached below. The
    // server is ticked on every poll, so the wait does not hang on its own timing.
    ASSERT_TRUE(StepBothUntil([&] {
      server.TickNow();
      return alice.w.client.GetNetworkView(kBob) && bob.w.client.GetNetworkView(kAlice);
    }));
    bobAtAlice.name = "Bob";
    alice.w.client.GetNetworkView(kBob)->Attach(&bobAtAlice);
    aliceAtBob.name = "Alice";
    bob.w.client.GetNetworkView(kAlice)->Attach(&aliceAtBob);
  }

  bool StepBothUntil(const std::function<bool()>& done) {
    return StepWorldsUntil({&alice.w.world, &bob.w.world}, done);
  }

  // Pushes `body` to Alice, then a system notice as a marker, and steps until the marker is in:
  // whatever the first push was going to do has been done by then.
  void PushToAlice(std::int16_t command, const Zuq::DevServer::Bytes& body) {
    ASSERT_TRUE(server.Push(kAlice, command, body));
    // A notification serves as the marker because it needs neither a sender's character nor a
    // version digit and logs no warning, so the warnings a test compares come from the first push
    // alone.
    ASSERT_TRUE(server.PushStringNotification(kAlice, 0, "marker"));
    ASSERT_TRUE(StepBothUntil(
        [&] { return !alice.received.empty() && LineOf(alice.received.back()).text == "marker"; }));
    // Takes the marker off again, so the tests see just the lines that came before it.
    alice.received.pop_back();
  }

  VenueServer server{LoopbackOptions(
      {Zuq::DevServer::MakeTestAccount(kAlice), Zuq::DevServer::MakeTestAccount(kBob)})};
  ChatUser alice{server, kAlice, "Alice"};
  ChatUser bob{server, kBob, "Bob"};
  FixtureCharacter& bobAtAlice = alice.w.world.CreateObject("Bob").AddComponent<FixtureCharacter>();
  FixtureCharacter& aliceAtBob = bob.w.world.CreateObject("Alice").AddComponent<FixtureCharacter>();
};

TEST_F(MessageManagerTest, ALineAroundGoesOutAsItsWireTextAndComesBackToBothWithTheirView) {
  alice.manager.SendMessage(Channel::Around, std::make_shared<TextMessage>("hi"));
  auto request = server.recorder().WaitForRequest(Role::Api, kLocalChat, kWait);
  ASSERT_TRUE(request);
  // The reader moves forward with each call, so the fields must be read in wire order: client
  // time, type byte, text.
  Reader body(request->body);
  const std::int64_t clientTime = body.I64();
  EXPECT_EQ(body.U8(), 0);
  EXPECT_EQ(body.Text(240), "0hi");
  // The request was stamped before this clock reading, so the two can only be close; 100,000,000
  // ticks of difference are allowed.
  EXPECT_NEAR(static_cast<double>(clientTime),
              static_cast<double>(alice.w.world.Clock().UtcNowTicks()), 10.0 * 10'000'000);

  ASSERT_TRUE(StepBothUntil([&] { return !alice.received.empty() && !bob.received.empty(); }));
  // The same line differs between the two worlds in the sender type alone: Self where the sender
  // id is the client's own, PlayerCharacter elsewhere.
  EXPECT_EQ(
      bob.Lines(),
      (std::vector<Line>{{Channel::Around, SenderType::PlayerCharacter, kAlice, "Alice", "hi"}}));
  EXPECT_EQ(alice.Lines(),
            (std::vector<Line>{{Channel::Around, SenderType::Self, kAlice, "Alice", "hi"}}));
  EXPECT_EQ(bob.received[0].Sender->ClientTime, clientTime);
  EXPECT_EQ(bob.received[0].Sender->SceneObject.Get(), &aliceAtBob.sceneObject());
  EXPECT_TRUE(alice.errors.empty());
}

TEST_F(MessageManagerTest, PushesThatCannotBeReadOrAttributedAreDroppedWithAWarning) {
  // Builds a typed chat push in wire order: target, client time (fixed at 5), type, sender, text.
  auto chat = [](std::uint8_t target, std::uint8_t type, std::int64_t from, std::string text) {
    return Writer().U8(target).I64(5).U8(type).I64(from).Text(text, 240).Take();
  };
  // Here the group-chat id 77 comes first, in place of a target; the type is fixed at 0, a text
  // message.
  auto group = [](std::int64_t from, std::string text) {
    return Writer().I64(77).I64(5).U8(0).I64(from).Text(text, 240).Take();
  };
  struct Case {
    const char* what;
    std::int16_t command;
    Zuq::DevServer::Bytes body;
    std::vector<std::string> warnings;
    std::vector<Line> lines;
  };
  const std::string unknownChannel = "未知のチャンネルに届いたメッセージです";
  // The manager checks target, type, text and sender in that order. Each dropped case passes the
  // checks before the one it is meant for, so its single warning shows which step stopped it. The
  // accepted cases expect no warning at all.
  const Case cases[] = {
      {"target 4", kTypedChatPush, chat(4, 0, kBob, "0x"), {unknownChannel}, {}},
      {"target 255", kTypedChatPush, chat(255, 0, kBob, "0x"), {unknownChannel}, {}},
      {"type 9",
       kTypedChatPush,
       chat(1, 9, kBob, "0x"),
       {"未知のタイプのメッセージを受信しました: 9"},
       {}},
      {"no version",
       kTypedChatPush,
       chat(1, 0, kBob, "hello"),
       {"受信したメッセージが不正です"},
       {}},
      {"uid 42", kTypedChatPush, chat(1, 0, 42, "0x"), {"UID 42 のキャラクターは存在しません"}, {}},
      {"uid 0", kTypedChatPush, chat(0, 0, 0, "0x"), {"UID 0 のキャラクターは存在しません"}, {}},
      {"system from Bob",
       kTypedChatPush,
       chat(0, 0, kBob, "0x"),
       {},
       {{Channel::System, SenderType::PlayerCharacter, kBob, "Bob", "x"}}},
      {"direct",
       kTypedChatPush,
       chat(3, 1, kBob, "042"),
       {},
       {{Channel::Direct, SenderType::PlayerCharacter, kBob, "Bob", "042"}}},
      {"group from 0, no resolver",
       kGroupChatPush,
       group(0, "0x"),
       {"グループチャットID 77 の送信者名が解決できません"},
       {}},
      {"group from Bob",
       kGroupChatPush,
       group(kBob, "0x"),
       {},
       {{Channel::Group, SenderType::PlayerCharacter, kBob, "Bob", "x"}}},
  };
  for (const Case& c : cases) {
    // Log and lines are cleared for each case, so that what is compared below stems from this push
    // only.
    alice.w.world.Log().Clear();
    alice.received.clear();
    PushToAlice(c.command, c.body);
    EXPECT_EQ(alice.Warnings(), c.warnings) << c.what;
    EXPECT_EQ(alice.Lines(), c.lines) << c.what;
  }

  // A character without a name, then one with the administrator bit.
  alice.w.world.Log().Clear();
  alice.received.clear();
  // The character is found this time, but an empty name counts as none. The push is dropped and
  // leaves no line, which is why the next comparison expects only the administrator's.
  bobAtAlice.name = "";
  PushToAlice(kTypedChatPush, chat(1, 0, kBob, "0x"));
  EXPECT_EQ(alice.Warnings(),
            std::vector<std::string>{"UID 12 のキャラクターの表示名が取得できませんでした"});
  bobAtAlice.name = "Bob";
  bobAtAlice.administrator = true;
  PushToAlice(kTypedChatPush, chat(1, 0, kBob, "0x"));
  EXPECT_EQ(alice.Lines(),
            (std::vector<Line>{{Channel::Around, SenderType::Administrator, kBob, "Bob", "x"}}));
  bobAtAlice.administrator = false;

  // A group line of the room itself, once the area can name its sender.
  std::vector<std::int64_t> asked;
  alice.manager.SetResolveGroupChatSenderName([&](std::int64_t id) -> std::optional<std::string> {
    asked.push_back(id);
    return "Host";
  });
  alice.received.clear();
  PushToAlice(kGroupChatPush, group(0, "0welcome"));
  // The resolver is asked once, and with the group-chat id 77, not with the sender id 0.
  EXPECT_EQ(asked, std::vector<std::int64_t>{77});
  EXPECT_EQ(alice.Lines(),
            (std::vector<Line>{{Channel::Group, SenderType::Administrator, 0, "Host", "welcome"}}));
  // A room's own line has no character behind it, yet it keeps the client time of the push.
  EXPECT_FALSE(alice.received[0].Sender->SceneObject);
  EXPECT_EQ(alice.received[0].Sender->ClientTime, 5);
}

TEST_F(MessageManagerTest, StringNotificationsGoToTheChatOrTheTickerFromTheSystemSender) {
  // The three types show the three outcomes: 0 becomes a System line, 1 a Notification line, and 2
  // is dropped without a warning. The second text starts with "0" to show that no version digit is
  // cut off.
  ASSERT_TRUE(server.PushStringNotification(kAlice, 0, "maintenance at noon"));
  ASSERT_TRUE(server.PushStringNotification(kAlice, 1, "0 is no version here"));
  ASSERT_TRUE(server.PushStringNotification(kAlice, 2, "nowhere"));
  // A chat line sent last: in the expected list it directly follows the second notification, which
  // proves that the one of type 2 left nothing behind.
  PushToAlice(kTypedChatPush, Writer().U8(1).I64(1).U8(0).I64(kBob).Text("0after", 240).Take());
  const auto system = Message::SenderInfo::System(alice.w.world);
  EXPECT_EQ(alice.Lines(),
            (std::vector<Line>{
                {Channel::System, SenderType::System, 0, "System", "maintenance at noon"},
                {Channel::Notification, SenderType::System, 0, "System", "0 is no version here"},
                {Channel::Around, SenderType::PlayerCharacter, kBob, "Bob", "after"}}));
  // Compares the pointers, not the contents: both notices must carry the one System sender shared
  // within the world.
  EXPECT_EQ(alice.received[0].Sender, system);
}

TEST_F(MessageManagerTest, RefusedAndUnansweredSendsAreReportedAndProgrammingErrorsThrow) {
  server.Script(Role::Api, kLocalChat, Reply{.status = 2300});
  alice.manager.SendMessage(Channel::Around, std::make_shared<TextMessage>("bad word"));
  ASSERT_TRUE(StepBothUntil([&] { return !alice.errors.empty(); }));
  // A status other than 0 is handed on unchanged.
  EXPECT_EQ(alice.errors[0].ResultStatus, std::optional<std::int16_t>(2300));
  EXPECT_EQ(alice.errors[0].Channel, Channel::Around);
  EXPECT_EQ(alice.errors[0].TargetUserId, 0);
  EXPECT_EQ(alice.errors[0].Message->Dump(), "0bad word");

  // Channels that send nothing report nothing; the others are mistakes of the caller.
  auto hello = std::make_shared<TextMessage>("hello");
  // These two calls return silently. The counts near the end of the test confirm it: still one
  // error, and one local chat request.
  alice.manager.SendMessage(Channel::Notification, hello);
  alice.manager.SendMessage(Channel::Group, hello);
  EXPECT_THROW(alice.manager.SendMessage(Channel::Event, hello), std::invalid_argument);
  EXPECT_THROW(alice.manager.SendMessage(Channel::System, hello), std::invalid_argument);
  EXPECT_THROW(alice.manager.SendMessage(Channel::Direct, hello), std::invalid_argument);
  // This message has no wire text, so Dump throws while Send is still on the caller's stack;
  // inside the routine the exception would not reach this line.
  EXPECT_THROW(alice.manager.SendMessage(Channel::Around,
                                         std::make_shared<LocalizedStringMessage>(
                                             Zuq::Engine::LocalizedString("Chat", "SendError"))),
               std::logic_error);

  // A direct line to Bob reaches only the two of them.
  alice.manager.SendMessage(kBob, std::make_shared<TextMessage>("psst"));
  // Alice waits for her own echo as well. The refused line never came back, so her list was empty
  // until now.
  ASSERT_TRUE(StepBothUntil([&] { return !bob.received.empty() && !alice.received.empty(); }));
  EXPECT_EQ(
      bob.Lines(),
      (std::vector<Line>{{Channel::Direct, SenderType::PlayerCharacter, kAlice, "Alice", "psst"}}));
  EXPECT_EQ(alice.errors.size(), 1u);
  // The one request is "bad word"; none of the rejected or silent sends got as far as the server
  // on this command.
  EXPECT_EQ(server.recorder().Requests(Role::Api, kLocalChat).size(), 1u);

  // Cut off by the connection's end: no status.
  server.Script(Role::Api, 0x7005, Reply{.fault = Fault::Close});
  alice.manager.SendMessage(Channel::Party, std::make_shared<EmotionMessage>(Emotion::Bow));
  // Counts the refusal from the start of the test, hence 2.
  ASSERT_TRUE(StepBothUntil([&] { return alice.errors.size() == 2; }));
  EXPECT_EQ(alice.errors[1].ResultStatus, std::nullopt);
  EXPECT_EQ(alice.errors[1].Channel, Channel::Party);
  EXPECT_EQ(alice.errors[1].Message->Dump(), "01");
}

TEST_F(MessageManagerTest, TypedCommandsSendOnAroundOrAddALocalErrorLine) {
  auto& distributor = alice.w.world.CreateObject("Commands").AddComponent<CommandDistributor>();
  alice.w.world.Step();
  struct Case {
    const char* command;
    std::optional<std::pair<int, std::string>> sent;  // message type and wire text
    std::optional<std::string> localLine;
  };
  // An emote's wire text is the version digit followed by its number, so "018" is emote 18. Names
  // are case-sensitive: "/e Clap" is an unknown subcommand, while "/E clap" is already an unknown
  // command. With the blank, "/e " adds an error line; without it, "/e" does nothing.
  const Case cases[] = {
      {"/e clap", {{3, "018"}}, {}},
      {"/emote wave", {{3, "00"}}, {}},
      {"/e worship", {{3, "020"}}, {}},
      {"/e halonsfer2", {{3, "016"}}, {}},
      {"/e Clap", {}, "未定義のサブコマンドです"},
      {"/e dance", {}, "未定義のサブコマンドです"},
      {"/e ", {}, "未定義のサブコマンドです"},
      {"/x anything at all", {}, "未定義のコマンドです"},
      {"/E clap", {}, "未定義のコマンドです"},
      {"/s star", {{4, "0star"}}, {}},
      {"/stamp star two", {{4, "0star two"}}, {}},
      {"/c star", {{2, "0star"}}, {}},
      {"/clip heart", {{2, "0heart"}}, {}},
      {"hello there", {{0, "0hello there"}}, {}},
      {"/e", {}, {}},  // no blank: refused silently
      {"/", {}, {}},
  };
  std::vector<std::pair<int, std::string>> expectedSent;
  std::vector<Line> expectedLines;
  for (const Case& c : cases) {
    distributor.ProcessCommand(c.command);
    if (c.sent) expectedSent.push_back(*c.sent);
    if (c.localLine) {
      expectedLines.push_back({Channel::System, SenderType::Error, 0, "Error", *c.localLine});
    }
  }
  // A plain line closes the series. Nine cases send something, so with this one ten requests are
  // expected and the wait below is for index 9, the last.
  distributor.ProcessCommand("end");
  expectedSent.push_back({0, "0end"});
  ASSERT_TRUE(
      server.recorder().WaitForRequest(Role::Api, kLocalChat, kWait, expectedSent.size() - 1));
  std::vector<std::pair<int, std::string>> sent;
  for (const auto& r : server.recorder().Requests(Role::Api, kLocalChat)) {
    Reader body(r.body);
    // Read only to get past the client time, which differs from run to run.
    body.I64();
    const int type = body.U8();
    sent.emplace_back(type, body.Text(240));
  }
  EXPECT_EQ(sent, expectedSent);
  std::vector<Line> local;
  // Echoes of the sent lines may be among the received ones, but they are on Around; the error
  // lines are the only ones on System.
  for (const Line& l : alice.Lines()) {
    if (l.channel == Channel::System) local.push_back(l);
  }
  EXPECT_EQ(local, expectedLines);
  EXPECT_EQ(alice.received[0].Sender, Message::SenderInfo::Error(alice.w.world));
}

TEST_F(MessageManagerTest, EmotesAndStampsPlayOnTheSendersCharacterButNotTheOwnEchoWhileBlocked) {
  alice.self.sceneObject().AddComponent<LocalPlayerFixture>();
  auto& blocker = alice.w.world.CreateObject("Blocker", &alice.self.transform())
                      .AddComponent<Util::ActionControlBlocker>();
  // Makes sure the block is in force; otherwise the empty emote list checked below would prove
  // nothing.
  ASSERT_TRUE(Util::ActionControlBlocker::IsEnabled(alice.w.world));

  alice.manager.SendMessage(Channel::Around, std::make_shared<EmotionMessage>(Emotion::Clap));
  bob.manager.SendMessage(Channel::Around, std::make_shared<EmotionMessage>(Emotion::Wave));
  bob.manager.SendMessage(Channel::Around, std::make_shared<EmotionMessage>(Emotion{77}));
  bob.manager.SendMessage(Channel::Around, std::make_shared<OverheadStampMessage>("star"));
  // All four count, including the blocked Clap and the unknown 77: React decides only what is
  // played, not which lines the listeners get.
  ASSERT_TRUE(StepBothUntil([&] { return alice.received.size() == 4; }));
  EXPECT_TRUE(alice.self.emotes.empty()) << "the own echo is not played while blocked";
  EXPECT_EQ(bobAtAlice.emotes, std::vector<Emotion>{Emotion::Wave});
  // The stamp plays although Alice's controls are blocked, since the block applies only to her own
  // emotes.
  EXPECT_EQ(bobAtAlice.stamps, std::vector<std::string>{"star"});
  EXPECT_TRUE(alice.w.world.Log().Contains(LogLevel::Warning, "77"));
  // Bob's world plays Alice's emote: nothing blocks it there.
  ASSERT_TRUE(StepBothUntil([&] { return bob.received.size() == 4; }));
  EXPECT_EQ(aliceAtBob.emotes, std::vector<Emotion>{Emotion::Clap});

  blocker.SetEnabled(false);
  alice.manager.SendMessage(Channel::Around, std::make_shared<EmotionMessage>(Emotion::Bow));
  ASSERT_TRUE(StepBothUntil([&] { return alice.received.size() == 5; }));
  // Only Bow is there: the Clap echo that came during the block was skipped, not kept for later.
  EXPECT_EQ(alice.self.emotes, std::vector<Emotion>{Emotion::Bow});
}

}  // namespace
}  // namespace Messaging
