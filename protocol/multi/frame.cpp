#include "protocol/multi/frame.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "comm/endian.h"

namespace Zuqg::Protocol::Multi {

namespace {

constexpr const char* kCutShort = "read past the end of the byte string";

// A cursor over contiguous frame bytes whose callers check the length before they load.
struct Cursor {
  const std::uint8_t* at;
  std::size_t left;

  bool Has(std::size_t n) const { return left >= n; }
  template <class S>
  S Load() {
    using U = std::make_unsigned_t<S>;
    const auto v = static_cast<S>(::Zuq::Comm::IO::Detail::LoadBytes<U, true>(at));
    at += sizeof(U);
    left -= sizeof(U);
    return v;
  }
  float LoadFloat() { return std::bit_cast<float>(Load<std::int32_t>()); }
};

}  // namespace

FrameRecord::FrameRecord() {
  Own.ExParam.assign(10, 0);
  Users.reserve(255);  // a count byte holds no more
}

void FrameRecord::Read(const IO::ByteString& bytes, bool active, const Float3& offset) {
  const auto parts = bytes.Parts();
  if (parts.size() == 1) {
    Read(parts.front().View(), active, offset);
    return;
  }
  gathered_.clear();
  for (const auto& part : parts) {
    const auto view = part.View();
    gathered_.insert(gathered_.end(), view.begin(), view.end());
  }
  Read(std::span<const std::uint8_t>(gathered_), active, offset);
}

void FrameRecord::Read(std::span<const std::uint8_t> bytes, bool active, const Float3& offset) {
  HasState = false;
  Inner = InnerKind::None;
  HasOwn = false;
  HasUsers = false;
  Error = kCutShort;  // until the frame is read whole
  // Users keeps its elements until the count is known, so that a frame of as many users as the
  // last one overwrites them in place; a frame without users leaves the list empty.
  struct EmptyUnlessRead {
    FrameRecord& record;
    ~EmptyUnlessRead() {
      if (!record.HasUsers) record.Users.clear();
    }
  } emptyUnlessRead{*this};

  Cursor in{bytes.data(), bytes.size()};
  if (!in.Has(1)) return;
  State = in.Load<std::uint8_t>();
  HasState = true;

  if (!in.Has(2)) return;
  Command = in.Load<std::int16_t>();
  if (Command == IdolResponse::kCmdId) {
    if (!in.Has(8)) return;
    RequestId = in.Load<std::int64_t>();
    ResultStatus = 0;  // an acknowledgement carries no status
    Inner = InnerKind::Idol;
  } else if (Command == HelloResponse::kCmdId) {
    if (!in.Has(10)) return;
    RequestId = in.Load<std::int64_t>();
    ResultStatus = in.Load<std::int16_t>();
    Inner = InnerKind::Hello;
  }

  if (!active) {
    Error = nullptr;
    return;
  }
  if (!in.Has(2 + kPlayerPositionSize)) return;
  ServerFrame = in.Load<std::int16_t>();
  Own.Position.X = in.LoadFloat();
  Own.Position.Y = in.LoadFloat();
  Own.Position.Z = in.LoadFloat();
  Own.Direction = in.Load<std::int16_t>();
  Own.UserState = in.Load<std::int16_t>();
  Own.Timestamp = in.Load<std::int16_t>();
  Own.State = in.Load<std::int16_t>();
  std::memcpy(Own.ExParam.data(), in.at, 10);
  in.at += 10;
  in.left -= 10;
  HasOwn = true;

  if (in.left == 0) {
    Error = nullptr;  // no position update in this frame
    return;
  }
  const std::size_t count = in.Load<std::uint8_t>();
  if (!in.Has(count * kRelativeUserSize)) return;  // the one check for every user
  const Float3 origin{Own.Position.X - offset.X, Own.Position.Y - offset.Y,
                      Own.Position.Z - offset.Z};
  Users.resize(count);
  for (FrameUser& user : Users) {
    user.Uid = in.Load<std::int64_t>();
    user.Position.X = origin.X + UnpackFloatFromShort(in.Load<std::int16_t>());
    user.Position.Y = origin.Y + UnpackFloatFromShort(in.Load<std::int16_t>());
    user.Position.Z = origin.Z + UnpackFloatFromShort(in.Load<std::int16_t>());
    user.Direction = in.Load<std::int16_t>();
    user.UserState = in.Load<std::int16_t>();
    std::memcpy(user.ExParam.data(), in.at, user.ExParam.size());
    in.at += user.ExParam.size();
    in.left -= user.ExParam.size();
  }
  HasUsers = true;
  Error = nullptr;
}

}  // namespace Zuqg::Protocol::Multi
