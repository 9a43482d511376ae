/*
 * Checks ropes of byte slices, the arena that fills their chunks, and the readers and writers that
 * move numbers and bits through them. Several tests spread one value over two or more slices,
 * because a reader has to join bytes across the boundary. Others compare data pointers, since
 * equal content alone cannot tell a shared chunk from a copy. Where a test keeps one cursor
 * throughout, the order of its lines matters: each step starts where the previous one left the
 * position.
 */
#include "comm/byte_string.h"

#include <gtest/gtest.h>

#include <cmath>

#include "comm/byte_string_helper.h"
#include "comm/byte_string_reader.h"
#include "comm/byte_writer.h"

namespace Zuq::Comm::IO {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A rope of several slices, so that reads cross slice boundaries.
ByteString Rope(std::initializer_list<Bytes> parts) {
  ByteString rope;
  for (const auto& part : parts) rope.Add(part);
  return rope;
}

TEST(ByteString, PrintsItsBytesInDecimal) {
  EXPECT_EQ(ByteString({1, 2, 3}).ToString(), "ByteString(1, 2, 3)");
  EXPECT_EQ(Rope({{1}, {}, {200, 3}}).ToString(), "ByteString(1, 200, 3)");
  EXPECT_EQ(ByteString().ToString(), "ByteString()");
}

TEST(ByteString, AddChangesTheRopePlusLeavesOperandsAlone) {
  ByteString a{1, 2};
  ByteString b{3};
  ByteString& same = a.Add(Bytes{9});
  EXPECT_EQ(&same, &a);
  EXPECT_EQ(a, ByteString({1, 2, 9}));

  ByteString sum = a + b;
  EXPECT_EQ(sum, ByteString({1, 2, 9, 3}));
  EXPECT_EQ(a, ByteString({1, 2, 9}));
  EXPECT_EQ(b, ByteString({3}));
  // The sum shares the operands' chunks rather than copying them.
  EXPECT_EQ(sum.Parts()[0].View().data(), a.Parts()[0].View().data());
  // After its Add, a holds two slices, {1, 2} and {9}, so b's only slice is third in the sum.
  EXPECT_EQ(sum.Parts()[2].View().data(), b.Parts()[0].View().data());
}

TEST(ByteString, AMovedFromRopeIsEmpty) {
  // Each rope is a by-value copy, since the elements of an initializer list are const and could
  // not be moved from. One slice and three are both tried.
  for (ByteString rope : {Rope({{1}}), Rope({{1}, {2}, {3}})}) {
    ByteString taken = std::move(rope);
    EXPECT_EQ(taken.Length(), taken.ToArray().size());
    EXPECT_EQ(rope.Length(), 0u);  // NOLINT(bugprone-use-after-move): the point of the test
    EXPECT_TRUE(rope.Parts().empty());
    rope.Add(Bytes{9});
    EXPECT_EQ(rope, ByteString({9}));
  }
}

TEST(ByteString, EqualityIsByContentWhateverTheSlicing) {
  EXPECT_EQ(Rope({{1, 2}, {3, 4, 5}}), Rope({{1}, {2, 3, 4}, {}, {5}}));
  EXPECT_NE(Rope({{1, 2}, {3}}), Rope({{1, 2}, {4}}));
  EXPECT_NE(ByteString({1, 2}), ByteString({1, 2, 0}));
  EXPECT_EQ(ByteString(), Rope({{}}));
}

TEST(ByteString, DropSharesTheChunksOfWhatIsLeft) {
  ByteString rope = Rope({{1, 2, 3}, {4}});
  ByteString dropped = rope.Drop(2);
  EXPECT_EQ(dropped, ByteString({3, 4}));
  ASSERT_EQ(dropped.Parts().size(), 2u);
  // The cut falls inside the first chunk, so the new slice points two bytes into {1, 2, 3} and
  // shows only the 3.
  EXPECT_EQ(dropped.Parts()[0].View().data(), rope.Parts()[0].View().data() + 2);
  EXPECT_EQ(dropped.Parts()[1].View().data(), rope.Parts()[1].View().data());
  EXPECT_EQ(rope.Length(), 4u);
  EXPECT_EQ(rope.Drop(10).Length(), 0u);
  EXPECT_EQ(rope.Drop(0), rope);
}

TEST(ByteStringArena, RunsAreOneSliceEachAndStayAsTheyWere) {
  // Runs of 5 and 3 fill the 8-byte chunk exactly, so the run of 12 finds no room left and is also
  // larger than a standard chunk.
  ByteString::Arena arena(8);
  const auto append = [&arena](Bytes bytes) {
    arena.Append(bytes.size(), [&bytes](std::span<std::uint8_t> out) {
      std::copy(bytes.begin(), bytes.end(), out.begin());
    });
  };
  arena.Begin(5);
  append({1, 2});
  append({3, 4, 5});
  // Begin(5) fixed the run's size and 2 + 3 bytes have used it up, so a sixth is refused even
  // though the chunk has three left.
  EXPECT_THROW(append({6}), OutOfRangeError);
  ByteString first = arena.Take();
  arena.Begin(3);
  append({6, 7, 8});
  ByteString second = arena.Take();
  // A run that does not fit in what is left of the chunk starts a new one, as large as it.
  arena.Begin(12);
  append(Bytes(12, 9));
  ByteString third = arena.Take();
  EXPECT_EQ(first, ByteString({1, 2, 3, 4, 5}));
  EXPECT_EQ(second, ByteString({6, 7, 8}));
  EXPECT_EQ(third, ByteString(Bytes(12, 9)));
  for (const ByteString* run : {&first, &second, &third}) EXPECT_EQ(run->Parts().size(), 1u);
  // The first two share their chunk, end to end.
  EXPECT_EQ(second.Parts()[0].View().data(), first.Parts()[0].View().data() + 5);
  EXPECT_NE(third.Parts()[0].View().data(), second.Parts()[0].View().data() + 3);
  arena.Begin(0);
  EXPECT_EQ(arena.Take().Length(), 0u);
}

TEST(ByteString, RangesAndIndexesAreChecked) {
  ByteString rope = Rope({{1, 2, 3}, {4, 5}});
  // The end is exclusive: indexes 2 and 3 are read, one from each slice.
  EXPECT_EQ(rope.GetBytes(2, 4), (Bytes{3, 4}));
  EXPECT_EQ(rope.Slice(1, 5), ByteString({2, 3, 4, 5}));
  EXPECT_EQ(rope[4], 5);
  EXPECT_EQ(rope.ToArray(), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_THROW(rope.GetValue(5), OutOfRangeError);
  EXPECT_THROW(rope.GetBytes(3, 6), OutOfRangeError);
  EXPECT_THROW(rope.GetBytes(3, 2), OutOfRangeError);
  EXPECT_THROW(rope.Slice(0, 6), OutOfRangeError);
  // An empty range: a rope with no slices at all has nothing to take it from.
  EXPECT_EQ(rope.GetBytes(5, 5), Bytes{});
  EXPECT_EQ(Rope({{}}).GetBytes(0, 0), Bytes{});
  EXPECT_THROW(ByteString().GetBytes(0, 0), OutOfRangeError);
  EXPECT_EQ(ByteString().ToArray(), Bytes{});
}

TEST(ByteStringReader, ReadsSignedValuesInBothByteOrders) {
  struct Case {
    Bytes bytes;
    std::int64_t le16, be16;
  };
  // FF 7F is 0x7FFF = 32767 with the low byte first, but 0xFF7F = 65407 - 65536 = -129 with the
  // high byte first, so a lost sign would show.
  for (const Case& c : std::vector<Case>{
           {{0xFF, 0x7F}, 32767, -129}, {{0x00, 0x80}, -32768, 128}, {{0x01, 0x00}, 1, 256}}) {
    ByteStringReader le(ByteString{c.bytes});
    ByteStringReader be(ByteString{c.bytes});
    EXPECT_EQ(le.ReadShortLE(), c.le16);
    EXPECT_EQ(be.ReadShortBE(), c.be16);
  }
  // The first integer, 00 00 01 00, is spread over three slices and the second, 78 56 34 12, over
  // two.
  ByteStringReader r(Rope({{0x00, 0x00}, {0x01}, {0x00, 0x78, 0x56}, {0x34, 0x12}}));
  EXPECT_EQ(r.ReadIntBE(), 256);
  EXPECT_EQ(r.ReadIntLE(), 0x12345678);
  EXPECT_EQ(r.Length(), 0u);

  ByteStringReader longs(ByteStringHelper::LE::LongToByteString(INT64_MIN) +
                         ByteStringHelper::BE::LongToByteString(-2) +
                         ByteStringHelper::LE::DoubleToByteString(-0.5) +
                         ByteStringHelper::BE::FloatToByteString(1.5f));
  EXPECT_EQ(longs.ReadLongLE(), INT64_MIN);
  EXPECT_EQ(longs.ReadLongBE(), -2);
  EXPECT_EQ(longs.ReadDoubleLE(), -0.5);
  EXPECT_EQ(longs.ReadFloatBE(), 1.5f);
}

TEST(ByteStringHelper, WritesTheDocumentedBytes) {
  EXPECT_EQ(ByteStringHelper::LE::ShortToByteString(0x0102), ByteString({0x02, 0x01}));
  EXPECT_EQ(ByteStringHelper::BE::IntToByteString(256), ByteString({0, 0, 1, 0}));
  EXPECT_EQ(ByteStringHelper::LE::LongToByteString(5), ByteString({5, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ByteStringHelper::LE::FloatToByteString(1.0f), ByteString({0, 0, 0x80, 0x3F}));
  EXPECT_EQ(ByteStringHelper::BE::DoubleToByteString(1.0),
            ByteString({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(FloatConverter::FloatToByteArray(1.0f),
            (std::array<std::uint8_t, 4>{0, 0, 0x80, 0x3F}));
  EXPECT_EQ(FloatConverter::ByteArrayToDouble(FloatConverter::DoubleToByteArray(-2.25)), -2.25);
  EXPECT_TRUE(std::isnan(FloatConverter::IntToFloat(0x7FC00000)));
}

TEST(ByteWriter, WritesEveryFieldInOrderIntoOneSlice) {
  ByteWriter w;
  w.Byte(0xAB);
  w.Short(-2);
  w.Int<ByteOrder::Big>(0x01020304);
  w.Long(0x0102030405060708);
  w.Float(1.0f);
  w.Double<ByteOrder::Big>(1.0);
  // 300 takes two bytes here, 0x2C and 0x84; with the rope's three, the fields come to 32 bytes.
  w.Count(300);
  w.Append(Rope({{0xC1}, {0xC2, 0xC3}}));
  const ByteString bytes = std::move(w).Take();
  EXPECT_EQ(bytes, ByteString({0xAB, 0xFE, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x08, 0x07, 0x06, 0x05,
                               0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x3F, 0xF0, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x84, 0xC1, 0xC2, 0xC3}));
  EXPECT_EQ(bytes.Parts().size(), 1u);
}

TEST(ByteStringReader, AFailedReadLeavesThePositionAlone) {
  ByteStringReader r(Rope({{1, 2}, {3, 4}, {5}}));
  // Leaves three bytes, fewer than the eight, four and four asked for next; a partial read would
  // show in Position.
  r.ReadShortLE();
  EXPECT_THROW(r.ReadLongLE(), OutOfRangeError);
  EXPECT_THROW(r.ReadIntLE(), OutOfRangeError);
  EXPECT_THROW(r.ReadBytes(4), OutOfRangeError);
  EXPECT_EQ(r.Position(), 2u);
  EXPECT_EQ(r.ReadBytes(3), (Bytes{3, 4, 5}));
  EXPECT_THROW(r.ReadByte(), OutOfRangeError);
  // A count from the wire far beyond the bytes fails before anything is allocated.
  EXPECT_THROW(r.ReadBytes(SIZE_MAX), OutOfRangeError);
}

TEST(ByteStringReader, SkipRewindAndInitializeMoveTheCursor) {
  ByteStringReader r(Rope({{1, 2, 3}, {4, 5}}));
  r.Skip(3);
  EXPECT_EQ(r.ReadByte(), 4);
  r.Rewind(2);
  EXPECT_EQ(r.ReadByte(), 3);
  // The cursor stands at 3, so going back 5 stops at the start.
  r.Rewind(5);
  EXPECT_EQ(r.Position(), 0u);
  r.Skip(2);
  // Makes the current position the new origin: Bytes then starts at 3, and the Rewind(100) below
  // stops there rather than at 1.
  r.Initialize();
  EXPECT_EQ(r.Position(), 0u);
  EXPECT_EQ(r.Bytes(), ByteString({3, 4, 5}));
  r.Skip(100);
  EXPECT_EQ(r.Length(), 0u);
  EXPECT_THROW(r.ReadByte(), OutOfRangeError);
  r.Rewind(100);
  EXPECT_EQ(r.ReadShortBE(), 0x0304);
}

TEST(ByteStringBits, WritesAndReadsMostSignificantBitFirst) {
  ByteString bits = ByteStringBitsWriter::write([](ByteStringBitsWriter& w) {
    w.writeBits(5, 3);
    w.writeBits(1, 1);
  });
  // 101 followed by 1 gives 1011, and the rest of the byte is filled with zero bits: 1011 0000 =
  // 0xB0.
  EXPECT_EQ(bits, ByteString({0xB0}));
  ByteStringReader r(bits);
  ByteStringBitsReader br(r);
  EXPECT_EQ(br.ReadBits(3), 5);
  EXPECT_EQ(br.ReadBits(1), 1);

  // Fields that straddle bytes survive a round trip.
  ByteString wide = ByteStringBitsWriter::write([](ByteStringBitsWriter& w) {
    w.writeBits(0x1ABC, 13);
    w.writeBits(0x3, 2);
    w.writeBits(0x123456789, 36);
  });
  // 13 + 2 + 36 = 51 bits, rounded up to 7 bytes. The last value needs 33 bits, so it also covers
  // fields wider than an int32.
  EXPECT_EQ(wide.Length(), 7u);
  ByteStringReader wr(wide);
  ByteStringBitsReader wbr(wr);
  EXPECT_EQ(wbr.ReadBits(13), 0x1ABC);
  EXPECT_EQ(wbr.ReadBits(2), 0x3);
  EXPECT_EQ(wbr.ReadBits(36), 0x123456789);
}

// Deriving from BitMask gives the test a public way to call _BitMask, which returns a value with
// the low `bits` bits set.
struct MaskProbe : BitMask {
  static std::int32_t Mask(std::int32_t bits) { return _BitMask(bits); }
};

TEST(ByteStringBits, MasksOnlyZeroToEightBits) {
  EXPECT_EQ(MaskProbe::Mask(0), 0);
  EXPECT_EQ(MaskProbe::Mask(8), 255);
  try {
    MaskProbe::Mask(9);
    // Reached only when nothing was thrown. The test catches by hand because it checks the message
    // as well as the type.
    FAIL();
  } catch (const GeneralError& e) {
    EXPECT_STREQ(e.what(), "Invalid bit size");
  }
}

}  // namespace
}  // namespace Zuq::Comm::IO
