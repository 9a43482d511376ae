/*
 * Drives the mailboxes directly and checks how they hand out, refuse and keep messages. Envelope
 * wraps a text with a null first field, and TextOf turns whatever comes out back into a string, so
 * the tests compare plain strings. Peek and WaitPeek give an option, tested with NonEmpty, while
 * PeekN and BlockPeek give a bare InnerMessage, tested with IsEmpty. Tests of refused posts set up
 * a LogCapture before posting, because they look for the refusal in the log.
 */
#include "comm/mailbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "comm/actor.h"
#include "comm/byte_string.h"
#include "comm/testing/log_capture.h"

namespace Zuq::Comm {
namespace {

using namespace std::chrono_literals;
using Testing::LogCapture;

struct Text : Object {
  explicit Text(std::string t) : text(std::move(t)) {}
  std::string ToString() const override { return text; }
  std::string text;
};

InnerMessage Envelope(const std::string& text) {
  return InnerMessage{nullptr, std::make_shared<Text>(text)};
}

std::string TextOf(const InnerMessage& e) {
  // The pill is not a Text, so without this check it would read as "?".
  if (e.Message == ActorControlMessage::PoisonPill()) return "PoisonPill";
  const auto* t = dynamic_cast<const Text*>(e.Message.get());
  // A null message ends up here too, since dynamic_cast of a null pointer gives null.
  return t ? t->text : "?";
}

TEST(Mailbox, TakesWithoutWaitingGiveNothingOnAnEmptyMailbox) {
  ActorMailbox box;
  EXPECT_FALSE(box.Peek().NonEmpty());
  EXPECT_TRUE(box.PeekN().IsEmpty());
  box.Post(Envelope("a"));
  box.Post(Envelope("b"));
  EXPECT_EQ(TextOf(*box.Peek()), "a");
  EXPECT_EQ(TextOf(box.PeekN()), "b");
  EXPECT_FALSE(box.Peek().NonEmpty());
}

TEST(Mailbox, WaitPeekTimesOutOnSilenceAndReturnsAPostAtOnce) {
  ActorMailbox box;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(box.WaitPeek(100).NonEmpty());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);

  // A wait of a minute that a post ends long before.
  auto taken = std::async(std::launch::async, [&] { return box.WaitPeek(60'000); });
  // The post may land before or after the other thread begins to wait; the result must be "late"
  // either way.
  box.Post(Envelope("late"));
  const auto got = taken.get();
  ASSERT_TRUE(got.NonEmpty());
  EXPECT_EQ(TextOf(*got), "late");
}

TEST(Mailbox, FreezeReleasesABlockedTakerAndRefusesPostsUntilThawed) {
  LogCapture log;
  ActorMailbox box;
  auto taken = std::async(std::launch::async, [&] { return box.BlockPeek(); });
  // The freeze may also come before BlockPeek has started, so a take on an already frozen mailbox
  // has to return empty as well.
  box.Freeze(true);
  EXPECT_TRUE(taken.get().IsEmpty());
  EXPECT_FALSE(box.Enabled());

  box.Post(Envelope("dropped"));
  EXPECT_EQ(log.Count("Ignore posting:"), 1);
  EXPECT_FALSE(box.Peek().NonEmpty());

  box.Freeze(false);
  box.Post(Envelope("kept"));
  box.Freeze(true);  // queued elements survive a freeze
  box.Freeze(false);
  EXPECT_EQ(TextOf(box.BlockPeek()), "kept");
}

TEST(Mailbox, RefusedPostNamesTypesButNeverTheContent) {
  LogCapture log;
  ActorMailbox box;
  box.Freeze(true);
  box.Post(Envelope("token=5ecret"));
  box.Post(InnerMessage{nullptr, ActorControlMessage::PoisonPill()});
  // The text is 10 characters long, which is the size the third log line reports.
  box.Post(InnerMessage{ActorSystem::MainContext(), ToMsg(IO::ByteString::CopyOf("key=5ecret"))});
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) lines.push_back(line.message);
  // An assertion that ends the test, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 3u) << log.Text();
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Ignore posting:"));
  EXPECT_NE(
      lines[0].find("Ignore posting:InnerMessage(null,Zuq::Comm::(anonymous namespace)::Text)"),
      std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[0].find("5ecret"), std::string::npos);
  EXPECT_NE(lines[1].find("Ignore posting:InnerMessage(null,PoisonPill)"), std::string::npos);
  // Comparing the whole line leaves no room for the content to appear anywhere in it.
  EXPECT_EQ(lines[2],
            "Ignore posting:InnerMessage(Zuq::Comm::ContextActorRef,ByteString of 10 "
            "bytes)");
}

TEST(ControlAwareMailbox, HandsOutControlMessagesFirstAndClearsBothQueues) {
  ControlAwareMailbox<InnerMessage> box;
  box.Post(Envelope("A"));
  box.Post(InnerMessage{nullptr, ActorControlMessage::PoisonPill()});
  box.Post(Envelope("B"));
  // The pill was posted second but comes out first; A and B keep their own order.
  EXPECT_EQ(TextOf(box.PeekN()), "PoisonPill");
  EXPECT_EQ(TextOf(box.BlockPeek()), "A");
  EXPECT_EQ(TextOf(*box.Peek()), "B");

  box.Post(Envelope("C"));
  // One ordinary and one control message, so that a Clear that emptied just one queue would leave
  // something for Peek.
  box.Post(InnerMessage{nullptr, ActorControlMessage::Timeout()});
  box.Clear();
  EXPECT_FALSE(box.Peek().NonEmpty());
}

TEST(ContextActorRef, DrainingWithPeekTakesEverythingToldBefore) {
  ContextActorRef context;
  // The tells finish before the drain starts, so the loop can stop at the first empty Peek.
  for (int i = 0; i < 5; ++i) context.Tell(nullptr, std::make_shared<Text>(std::to_string(i)));
  std::string drained;
  while (auto e = context.Peek()) drained += TextOf(*e);
  EXPECT_EQ(drained, "01234");
}

}  // namespace
}  // namespace Zuq::Comm
