#include "comm/position.h"

#include <cmath>
#include <string>

#include "comm/byte_writer.h"

namespace Zuq::Comm {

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
  object->Add("x", std::make_shared<JInt>(x_));
  object->Add("y", std::make_shared<JInt>(y_));
  object->Add("z", std::make_shared<JInt>(z_));
  return object;
}

IntPosition3 IntPosition3::FromJValue(const JObject& object) {
  auto x = Number<std::int32_t>(object, "x");
  auto y = Number<std::int32_t>(object, "y");
  auto z = Number<std::int32_t>(object, "z");
  return IntPosition3(x, y, z);
}

IntPosition3::IntPosition3(IO::ByteStringReader& reader)
    : x_(reader.ReadIntLE()), y_(reader.ReadIntLE()), z_(reader.ReadIntLE()) {}

Float3 IntPosition3::ToFloat3() const {
  return {static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(z_)};
}

IO::ByteString IntPosition3::ToByteString() const {
  IO::ByteWriter w(12);
  w.Int(x_);
  w.Int(y_);
  w.Int(z_);
  return std::move(w).Take();
}

AreaUserPosition::AreaUserPosition(std::int64_t userId, std::shared_ptr<Position<std::int32_t>> pos,
                                   std::int16_t pose, std::int16_t equipVersion,
                                   std::int64_t exParam)
    : userId_(userId),
      pos_(std::move(pos)),
      pose_(pose),
      equipVersion_(equipVersion),
      exParam_(exParam) {}

AreaUserPosition::AreaUserPosition(IO::ByteStringReader& reader)
    : userId_(reader.ReadLongLE()),
      pos_(std::make_shared<IntPosition3>(reader)),
      pose_(reader.ReadShortLE()),
      equipVersion_(reader.ReadShortLE()),
      exParam_(reader.ReadLongLE()) {}

std::shared_ptr<JObject> AreaUserPosition::ToJValue() const {
  if (!pos_) throw GeneralError("AreaUserPosition without a position");
  auto object = std::make_shared<JObject>();
  object->Add("userid", std::make_shared<JInt>(userId_));
  object->Add("pos", pos_->ToJValue());
  object->Add("pose", std::make_shared<JInt>(pose_));
  object->Add("equipVersion", std::make_shared<JInt>(equipVersion_));
  object->Add("exParam", std::make_shared<JInt>(exParam_));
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
  if (!pos_) throw GeneralError("AreaUserPosition without a position");
  IO::ByteWriter w(32);
  w.Long(userId_);
  w.Append(pos_->ToByteString());
  w.Short(pose_);
  w.Short(equipVersion_);
  w.Long(exParam_);
  return std::move(w).Take();
}

}  // namespace Zuq::Comm
