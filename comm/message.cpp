#include "comm/message.h"

#include "comm/byte_string_helper.h"

namespace Zuq::Comm {

using IO::ByteStringHelper;

IO::ByteString Request::ToByteString() const {
  return ByteStringHelper::LE::ShortToByteString(CmdId()) +
         ByteStringHelper::LE::LongToByteString(timestamp_);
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
  return Request::ToByteString() + ByteStringHelper::LE::ShortToByteString(resultStatus_);
}

}  // namespace Zuq::Comm
