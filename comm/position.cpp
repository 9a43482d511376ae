#include "comm/position.h"

#include <cmath>
#include <string>

#include "comm/byte_string_helper.h"

namespace Zuq::Comm {

using IO::ByteStringHelper;

namespace {

// The value of the direct field `name`, which must be of kind T.
template <class T>
const T& Field(const JObject& object, const char* name) {
  auto field = object.FindDirect(name);
  if (field.IsEmpty()) throw GeneralError(std::string("parameter ") + name + " not found");
  const JValuePtr& value = (*field)->Value();
  const T* typed = value ? value->As<T>() : nullptr;
  if (!typed) throw GeneralError(std::string("Invalid JSON type for ") + name);
  return *typed;
}

// A number field, kept to the width of I.
template <class I>
I Number(const JObject& object, const char* name) {
  return static_cast<I>(Field<JNumber>(object, name).IntValue());
}

}  // namespace

float Float3::Length() const {
  return std::sqrt(Length2());
}

std::shared_ptr<JObject> IntPosition3::ToJValue() const {
  auto object = std::make_shared<JObject>();
  object->Add("x", std::make_shared<JInt>(_x));
  object->Add("y", std::make_shared<JInt>(_y));
  object->Add("z", std::make_shared<JInt>(_z));
  return object;
}

IntPosition3 IntPosition3::FromJValue(const JObject& object) {
  auto x = Number<std::int32_t>(object, "x");
  auto y = Number<std::int32_t>(object, "y");
  auto z = Number<std::int32_t>(object, "z");
  return IntPosition3(x, y, z);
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

std::shared_ptr<JObject> AreaUserPosition::ToJValue() const {
  if (!_pos) throw GeneralError("AreaUserPosition without a position");
  auto object = std::make_shared<JObject>();
  object->Add("userid", std::make_shared<JInt>(_userId));
  object->Add("pos", _pos->ToJValue());
  object->Add("pose", std::make_shared<JInt>(_pose));
  object->Add("equipVersion", std::make_shared<JInt>(_equipVersion));
  object->Add("exParam", std::make_shared<JInt>(_exParam));
  return object;
}

AreaUserPosition AreaUserPosition::FromJValue(const JObject& object) {
  auto userId = Number<std::int64_t>(object, "userid");
  auto pos =
      std::make_shared<IntPosition3>(IntPosition3::FromJValue(Field<JObject>(object, "pos")));
  auto pose = Number<std::int16_t>(object, "pose");
  auto equipVersion = Number<std::int16_t>(object, "equipVersion");
  auto exParam = Number<std::int64_t>(object, "exParam");
  return AreaUserPosition(userId, std::move(pos), pose, equipVersion, exParam);
}

IO::ByteString AreaUserPosition::ToByteString() const {
  if (!_pos) throw GeneralError("AreaUserPosition without a position");
  return ByteStringHelper::LE::LongToByteString(_userId) + _pos->ToByteString() +
         ByteStringHelper::LE::ShortToByteString(_pose) +
         ByteStringHelper::LE::ShortToByteString(_equipVersion) +
         ByteStringHelper::LE::LongToByteString(_exParam);
}

}  // namespace Zuq::Comm
