#include "comm/position.h"

#include <cmath>

#include "comm/byte_string_helper.h"

namespace Zuq::Comm {

using IO::ByteStringHelper;

float Float3::Length() const {
  return std::sqrt(Length2());
}

IntPosition3::IntPosition3(IO::ByteStringReader& reader)
    : _x(reader.ReadIntLE()), _y(reader.ReadIntLE()), _z(reader.ReadIntLE()) {}

Float3 IntPosition3::ToFloat3() const {
  return {static_cast<float>(_x), static_cast<float>(_y), static_cast<float>(_z)};
}

IO::ByteString IntPosition3::ToByteString() const {
  return ByteStringHelper::LE::IntToByteString(_x) + ByteStringHelper::LE::IntToByteString(_y) +
         ByteStringHelper::LE::IntToByteString(_z);
}

AreaUserPosition::AreaUserPosition(std::int64_t userId, std::shared_ptr<Position<std::int32_t>> pos,
                                   std::int16_t pose, std::int16_t equipVersion,
                                   std::int64_t exParam)
    : _userId(userId),
      _pos(std::move(pos)),
      _pose(pose),
      _equipVersion(equipVersion),
      _exParam(exParam) {}

AreaUserPosition::AreaUserPosition(IO::ByteStringReader& reader)
    : _userId(reader.ReadLongLE()),
      _pos(std::make_shared<IntPosition3>(reader)),
      _pose(reader.ReadShortLE()),
      _equipVersion(reader.ReadShortLE()),
      _exParam(reader.ReadLongLE()) {}

IO::ByteString AreaUserPosition::ToByteString() const {
  if (!_pos) throw GeneralError("AreaUserPosition without a position");
  return ByteStringHelper::LE::LongToByteString(_userId) + _pos->ToByteString() +
         ByteStringHelper::LE::ShortToByteString(_pose) +
         ByteStringHelper::LE::ShortToByteString(_equipVersion) +
         ByteStringHelper::LE::LongToByteString(_exParam);
}

}  // namespace Zuq::Comm
