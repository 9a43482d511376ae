#pragma once

#include <cstdint>
#include <memory>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"
#include "comm/json.h"
#include "comm/message.h"

namespace Zuq::Comm {

struct Float3 {
  float X = 0;
  float Y = 0;
  float Z = 0;

  float Length2() const { return X * X + Y * Y + Z * Z; }
  float Length() const;
};

// A position with coordinates of type T, with a little-endian wire form of Size() bytes.
template <class T>
class Position {
 public:
  virtual ~Position() = default;
  virtual T X() const = 0;
  virtual void X(T x) = 0;
  virtual T Y() const = 0;
  virtual void Y(T y) = 0;
  virtual T Z() const = 0;
  virtual void Z(T z) = 0;
  virtual std::shared_ptr<JObject> ToJValue() const = 0;
  virtual Float3 ToFloat3() const = 0;
  virtual IO::ByteString ToByteString() const = 0;
  virtual std::int32_t Size() const = 0;
};

// Wire form (12 bytes): x, y, z as int32.
class IntPosition3 final : public Position<std::int32_t> {
 public:
  IntPosition3(std::int32_t x, std::int32_t y, std::int32_t z) : x_(x), y_(y), z_(z) {}
  // Reads the 12 bytes; throws OutOfRangeError when fewer remain.
  explicit IntPosition3(IO::ByteStringReader& reader);

  std::int32_t X() const override { return x_; }
  void X(std::int32_t x) override { x_ = x; }
  std::int32_t Y() const override { return y_; }
  void Y(std::int32_t y) override { y_ = y; }
  std::int32_t Z() const override { return z_; }
  void Z(std::int32_t z) override { z_ = z; }
  // {"x": ..., "y": ..., "z": ...}
  std::shared_ptr<JObject> ToJValue() const override;
  // Reads "x", "y" and "z"; throws GeneralError "parameter x not found" or "Invalid JSON type
  // for x" (and so on) for the first field missing or not a number.
  static IntPosition3 FromJValue(const JObject& object);
  Float3 ToFloat3() const override;
  IO::ByteString ToByteString() const override;
  std::int32_t Size() const override { return 12; }

  friend bool operator==(const IntPosition3& a, const IntPosition3& b) {
    return a.x_ == b.x_ && a.y_ == b.y_ && a.z_ == b.z_;
  }

 private:
  std::int32_t x_, y_, z_;
};

template <class T>
class UserPosition {
 public:
  virtual ~UserPosition() = default;
  // The interface's own lower-case slot names.
  // NOLINTBEGIN(readability-identifier-naming)
  virtual std::int64_t userId() const = 0;
  virtual const Position<T>& pos() const = 0;
  // NOLINTEND(readability-identifier-naming)
  virtual IO::ByteString ToByteString() const = 0;
};

// One user's position in an area. Wire form (32 bytes): userId int64, pos (12), pose int16,
// equipVersion int16, exParam int64.
class AreaUserPosition {
 public:
  AreaUserPosition(std::int64_t userId, std::shared_ptr<Position<std::int32_t>> pos,
                   std::int16_t pose, std::int16_t equipVersion, std::int64_t exParam);
  // Reads the 32 bytes in wire order, the position as an IntPosition3.
  explicit AreaUserPosition(IO::ByteStringReader& reader);

  std::int64_t UserId() const { return userId_; }
  void UserId(std::int64_t v) { userId_ = v; }
  const std::shared_ptr<Position<std::int32_t>>& Pos() const { return pos_; }
  void Pos(std::shared_ptr<Position<std::int32_t>> v) { pos_ = std::move(v); }
  std::int16_t Pose() const { return pose_; }
  void Pose(std::int16_t v) { pose_ = v; }
  std::int16_t EquipVersion() const { return equipVersion_; }
  void EquipVersion(std::int16_t v) { equipVersion_ = v; }
  std::int64_t ExParam() const { return exParam_; }
  void ExParam(std::int64_t v) { exParam_ = v; }

  IO::ByteString ToByteString() const;
  // {"userid", "pos", "pose", "equipVersion", "exParam"}, in that order.
  std::shared_ptr<JObject> ToJValue() const;
  // Reads the fields in wire order; throws GeneralError naming the first field missing or of
  // the wrong kind ("parameter pos not found", "Invalid JSON type for pose", ...).
  static AreaUserPosition FromJValue(const JObject& object);

 private:
  std::int64_t userId_;
  std::shared_ptr<Position<std::int32_t>> pos_;
  std::int16_t pose_;
  std::int16_t equipVersion_;
  std::int64_t exParam_;
};

// A request that carries one user's position.
template <class PT>
class PositionRequest : public Request {
 public:
  // The request's own lower-case slot names, as UserPosition's.
  // NOLINTBEGIN(readability-identifier-naming)
  virtual const UserPosition<PT>& userPosition() const = 0;
  std::int64_t userId() const { return userPosition().userId(); }
  // NOLINTEND(readability-identifier-naming)

 protected:
  explicit PositionRequest(std::int64_t timestamp) : Request(timestamp) {}
};

}  // namespace Zuq::Comm
