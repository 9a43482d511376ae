#include "devserver/wire.h"

#include <gtest/gtest.h>

#include "devserver/world.h"

namespace Zuq::DevServer {
namespace {

Bytes B(std::initializer_list<int> v) {
  Bytes out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// The worked request: command 0x0102, timestamp 5, no fields.
const Bytes kWorkedMessage = B({0x02, 0x01, 0x05, 0, 0, 0, 0, 0, 0, 0});
const Bytes kWorkedWire =
    B({0xCC, 0x8A, 0x02, 0x01, 0x05, 0, 0, 0, 0, 0, 0, 0, 0xF7, 0xFF, 0x77, 0x00});

TEST(VLong, EncodesTheReferenceValuesAndReadsThemBack) {
  struct Case {
    std::int64_t value;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, B({0x80})},
      {1, B({0x81})},
      {-1, B({0xC0})},
      {63, B({0xBF})},
      {-64, B({0xFF})},
      {64, B({0x00, 0x81})},
      {-65, B({0x40, 0x81})},
      {100, B({0x24, 0x81})},
      {300, B({0x2C, 0x84})},
      {5000, B({0x08, 0xCE})},
      {-13, B({0xCC})},
      {8191, B({0x3F, 0xFF})},
      {8192, B({0x00, 0x00, 0x81})},
      {INT64_MAX, B({0x3F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81})},
      {INT64_MIN, B({0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeVLong(c.value), c.bytes) << c.value;
    Reader r(c.bytes);
    EXPECT_EQ(r.VLong(), c.value) << c.value;
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(VLong, TenthByteEndsTheFieldWithoutItsStopBit) {
  Bytes ten = B({0x3F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x01, 0xAA});
  Reader r(ten);
  EXPECT_EQ(r.VLong(), INT64_MAX);
  EXPECT_EQ(r.remaining(), 1u);
  Bytes cut = B({0x00, 0x00});
  Reader c(cut);
  EXPECT_THROW(c.VLong(), WireError);
}

TEST(Framing, WorkedExampleToTheByte) {
  EXPECT_EQ(Checksum(kWorkedMessage), 0xFFF7);
  EXPECT_EQ(Checksum({}), 0xFFFF);
  EXPECT_EQ(FrameMessage(kWorkedMessage), kWorkedWire);
}

TEST(FrameReader, ReassemblesTheWorkedExampleHoweverItIsSplit) {
  for (std::size_t split = 0; split <= kWorkedWire.size(); ++split) {
    FrameReader reader;
    reader.Feed(ByteView(kWorkedWire).first(split));
    if (split < kWorkedWire.size()) {
      EXPECT_FALSE(reader.Next()) << split;
    }
    reader.Feed(ByteView(kWorkedWire).subspan(split));
    auto m = reader.Next();
    ASSERT_TRUE(m) << split;
    EXPECT_EQ(*m, kWorkedMessage);
    EXPECT_FALSE(reader.Next());
  }
  FrameReader bytewise;
  std::vector<Bytes> got;
  for (std::uint8_t b : kWorkedWire) {
    bytewise.Feed(ByteView(&b, 1));
    while (auto m = bytewise.Next()) got.push_back(*m);
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], kWorkedMessage);
}

TEST(FrameReader, TwoByteLengthFieldSplitBetweenItsBytes) {
  Bytes message(100, 0x11);
  Bytes wire = FrameMessage(message);
  ASSERT_EQ(wire[0], 0x67);
  ASSERT_EQ(wire[1], 0x81);
  FrameReader reader;
  reader.Feed(ByteView(wire).first(1));
  EXPECT_FALSE(reader.Next());
  reader.Feed(ByteView(wire).subspan(1));
  auto m = reader.Next();
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, message);
}

TEST(FrameReader, SeveralFramesInOnePieceAndOneCompletedLater) {
  Bytes second = B({0x07, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0});
  Bytes wire = FrameMessage(kWorkedMessage);
  Bytes tail = FrameMessage(second);
  wire.insert(wire.end(), tail.begin(), tail.end() - 3);
  FrameReader reader;
  reader.Feed(wire);
  EXPECT_EQ(reader.Next(), kWorkedMessage);
  EXPECT_FALSE(reader.Next());
  reader.Feed(ByteView(tail).last(3));
  EXPECT_EQ(reader.Next(), second);
}

TEST(FrameReader, LengthLimitIsFiveThousandBodyBytes) {
  // 5000 is accepted: an unframed body of 5000 bytes.
  Bytes body(5000, 0);
  FrameReader ok;
  ok.Feed(FrameBody(body, false));
  auto m = ok.Next();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->size(), 5000u);

  for (Bytes field : {B({0x09, 0xCE}), B({0x48, 0xCE})}) {
    FrameReader reader;
    reader.Feed(field);
    try {
      reader.Next();
      ADD_FAILURE() << "a length of 5001 was accepted";
    } catch (const FrameError& e) {
      EXPECT_NE(std::string(e.what()).find("5001"), std::string::npos) << e.what();
    }
  }
  // The most negative length is refused like any other over-long one.
  FrameReader extreme;
  extreme.Feed(EncodeVLong(INT64_MIN));
  EXPECT_THROW(extreme.Next(), FrameError);
}

TEST(FrameReader, OuterChecksumOffIsRefusedWithBothValues) {
  Bytes wire = kWorkedWire;
  wire[14] = 0xF7;  // received 0xFFF7 against the computed 0x0077
  wire[15] = 0xFF;
  FrameReader reader;
  reader.Feed(wire);
  try {
    reader.Next();
    ADD_FAILURE() << "a bad checksum was accepted";
  } catch (const FrameError& e) {
    EXPECT_EQ(std::string(e.what()), "frame checksum mismatch: received -9, computed 119");
  }
}

TEST(FrameReader, InnerFaultsDropOnlyThatFrame) {
  Bytes bad_inner = FrameBody(kWorkedMessage, false);
  bad_inner.back() ^= 0x01;
  Bytes wire = FrameBody(bad_inner, true);
  Bytes good = FrameMessage(kWorkedMessage);
  wire.insert(wire.end(), good.begin(), good.end());
  FrameReader reader;
  reader.Feed(wire);
  EXPECT_EQ(reader.Next(), kWorkedMessage);
  EXPECT_EQ(reader.dropped_inner_frames(), 1u);
}

TEST(FrameReader, EmptyAndPlainFrames) {
  FrameReader reader;
  reader.Feed(B({0x80, 0xFF, 0xFF}));  // a zero-length plain frame
  EXPECT_EQ(reader.Next(), Bytes{});
  reader.Feed(FrameBody(kWorkedMessage, false));  // a plain frame carries the message itself
  EXPECT_EQ(reader.Next(), kWorkedMessage);
}

TEST(Text, CutsToUtf16UnitsOnBothSides) {
  Writer w;
  w.Text("abc", 2);
  EXPECT_EQ(w.bytes(), B({0x82, 0x61, 0x62}));
  Bytes in = B({0x83, 0x61, 0x62, 0x63});
  Reader r(in);
  EXPECT_EQ(r.Text(2), "ab");

  std::string japanese;
  for (int i = 0; i < 240; ++i) japanese += "\xE3\x81\x82";  // U+3042, one unit, three bytes
  Writer j;
  j.Text(japanese, 240);
  EXPECT_EQ(j.bytes().size(), 2u + 720u);
  EXPECT_EQ(j.bytes()[0], 0x10);
  EXPECT_EQ(j.bytes()[1], 0x8B);

  // A supplementary character (two units) split by the cut leaves the replacement character.
  EXPECT_EQ(CutToUtf16Units("a\xF0\x9F\x98\x80", 2), "a\xEF\xBF\xBD");
}

TEST(Reader, RefusesCountsAndFieldsBeyondTheData) {
  Bytes list = B({0x85, 1, 2});  // five bytes announced, two present
  Reader r(list);
  EXPECT_THROW(r.ByteList(), WireError);
  Bytes longs = B({0x82, 1, 2, 3, 4, 5, 6, 7, 8});
  Reader l(longs);
  EXPECT_THROW(l.LongList(), WireError);
  Bytes negative = B({0xC0});
  Reader n(negative);
  EXPECT_EQ(n.ByteList(), Bytes{});  // a count of 0 or less is an empty list
  Bytes text = B({0x84, 'a'});
  Reader t(text);
  EXPECT_THROW(t.Text(24), WireError);
}

TEST(Half, NarrowsToTheNearestEvenHalf) {
  using detail::FloatToHalf;
  EXPECT_EQ(FloatToHalf(1.0f), 0x3C00);
  EXPECT_EQ(FloatToHalf(10.0f), 0x4900);
  EXPECT_EQ(FloatToHalf(-1.0f), 0xBC00);
  EXPECT_EQ(FloatToHalf(65504.0f), 0x7BFF);
  EXPECT_EQ(FloatToHalf(1e9f), 0x7BFF);                // clamped: the peer reads 0x7C00 as 65536
  EXPECT_EQ(FloatToHalf(1.0f + 1.0f / 2048), 0x3C00);  // a tie goes to the even neighbour
  EXPECT_EQ(FloatToHalf(1.0f + 3.0f / 2048), 0x3C02);
  EXPECT_EQ(FloatToHalf(0.0f), 0x0000);
  EXPECT_EQ(FloatToHalf(-0.5f), 0xB800);
}

}  // namespace
}  // namespace Zuq::DevServer
