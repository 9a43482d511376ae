#include "protocol/multi/multi.h"

#include <charconv>
#include <utility>

#include "comm/log_sink.h"

namespace Zuqg::Protocol::Multi {

using Table = TableDecoder<Operations, Pushes>;

Option<std::shared_ptr<::Zuq::Comm::Response>> MultiProtocolDecoder::DecodeResponse(
    IO::ByteStringReader& reader) {
  return Table::DecodeResponse(reader);
}

Option<std::shared_ptr<::Zuq::Comm::Request>> MultiProtocolDecoder::DecodeRequest(
    IO::ByteStringReader& reader) {
  return Table::DecodeRequest(reader);
}

}  // namespace Zuqg::Protocol::Multi

namespace Zuqg {

namespace {

// The shortest text that reads back as the same float.
std::string Number(float v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return {text, end};
}

}  // namespace

using Zuq::Comm::LogRecord;
using Zuq::Comm::LogSink;
using Zuq::Comm::LogSource;

RealtimeLogHook& RealtimeLogHook::operator=(Function function) {
  LogSink::Target target;
  if (function) {
    target = [function = std::move(function)](const LogRecord& record) {
      function(record.code, record.text);
    };
  }
  LogSink::SetTarget(LogSource::Realtime, std::move(target));
  return *this;
}

RealtimeLogHook::operator bool() const {
  return static_cast<bool>(LogSink::TargetOf(LogSource::Realtime));
}

void RealtimeLogHook::operator()(std::int32_t level, std::string_view text) const {
  LogSink::Write(LogRecord{.source = LogSource::Realtime,
                           .level = Zuq::Comm::LogLevel::Error,
                           .code = level,
                           .text = text});
}

std::string ZuqLog::PosString(const Protocol::Multi::Float3& p) {
  return "Float3:{x:" + Number(p.X) + ",y:" + Number(p.Y) + ", z:" + Number(p.Z) + "}";
}

std::string ZuqLog::FP163PosString(const Protocol::Multi::FP163& p) {
  return "FP163:{x:" + std::to_string(p.X) + ",y:" + std::to_string(p.Y) +
         ", z:" + std::to_string(p.Z) + "}";
}

std::string ZuqLog::PlayerPosString(const Protocol::Multi::PlayerPosition& p) {
  return "PlayerPosition:{" + PosString(p.Position) + ",direction:" + std::to_string(p.Direction) +
         ", user_state:" + std::to_string(p.UserState) +
         ",timestamp:" + std::to_string(p.Timestamp) + ", state:" + std::to_string(p.State) + "}";
}

std::string ZuqLog::UserPosString(const Protocol::Multi::UserPosition& p) {
  return "UserPosition:{ uid:" + std::to_string(p.Uid) + ", " + PosString(p.Position) +
         ",direction:" + std::to_string(p.Direction) +
         ", user_state:" + std::to_string(p.UserState) + " }";
}

std::string ZuqLog::RelUsrPosString(const Protocol::Multi::RelativeUserPosition& p) {
  return "RelativeUserPosition:{ uid:" + std::to_string(p.Uid) +
         ",direction:" + std::to_string(p.Direction) + ", " + FP163PosString(p.Position) +
         ", user_state:" + std::to_string(p.UserState) + " }";
}

}  // namespace Zuqg
