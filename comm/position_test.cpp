#include "comm/position.h"

#include <gtest/gtest.h>

namespace Zuq::Comm {
namespace {

using IO::ByteString;
using IO::ByteStringReader;

TEST(IntPosition3, WritesThreeLittleEndianInts) {
  IntPosition3 p(1, -2, 3);
  ByteString wire = p.ToByteString();
  EXPECT_EQ(wire, ByteString({0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x03, 0, 0, 0}));
  ByteStringReader reader(wire);
  EXPECT_EQ(IntPosition3(reader), p);
  Float3 f = p.ToFloat3();
  EXPECT_EQ(f.Y, -2.0f);
}

TEST(AreaUserPosition, SurvivesTheWireInThirtyTwoBytes) {
  AreaUserPosition p(std::int64_t{1} << 40, std::make_shared<IntPosition3>(7, 8, -9), -3, 12,
                     INT64_MIN);
  ByteString wire = p.ToByteString();
  ASSERT_EQ(wire.Length(), 32u);
  EXPECT_EQ(wire.GetBytes(0, 8), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 1, 0, 0}));
  ByteStringReader reader(wire);
  AreaUserPosition back(reader);
  EXPECT_EQ(back.UserId(), std::int64_t{1} << 40);
  EXPECT_EQ(back.Pos()->ToByteString(), IntPosition3(7, 8, -9).ToByteString());
  EXPECT_EQ(back.Pose(), -3);
  EXPECT_EQ(back.EquipVersion(), 12);
  EXPECT_EQ(back.ExParam(), INT64_MIN);
  EXPECT_EQ(reader.Length(), 0u);
}

TEST(Float3, MeasuresItsLength) {
  Float3 f{3, 4, 0};
  EXPECT_EQ(f.Length2(), 25.0f);
  EXPECT_EQ(f.Length(), 5.0f);
}

}  // namespace
}  // namespace Zuq::Comm
