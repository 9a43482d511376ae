/*
 * Writes the header and result status as bytes and as JSON; a response repeats the header in its
 * byte form but extends the request's object in JSON.
 */
#include "comm/message.h"

#include "comm/byte_writer.h"

namespace Zuq::Comm {

IO::ByteString Request::ToByteString() const {
  // 2 bytes of command id plus 8 of timestamp.
  IO::ByteWriter w(10);
  w.Short(CmdId());
  w.Long(timestamp_);
  return std::move(w).Take();
}

std::shared_ptr<JObject> Request::ToJValue() const {
  auto object = std::make_shared<JObject>();
  object->Add("timestamp", std::make_shared<JInt>(timestamp_));
  object->Add("cmdid", std::make_shared<JInt>(CmdId()));
  return object;
}

std::shared_ptr<JObject> Response::ToJValue() const {
  auto object = Request::ToJValue();
  object->Add("resultStatus", std::make_shared<JInt>(resultStatus_));
  return object;
}

IO::ByteString Response::ToByteString() const {
  IO::ByteWriter w(12);
  w.Short(CmdId());
  w.Long(Timestamp());
  // Last, because the reading constructor takes Timestamp and then ResultStatus.
  w.Short(resultStatus_);
  return std::move(w).Take();
}

}  // namespace Zuq::Comm
