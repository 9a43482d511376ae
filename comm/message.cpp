#include "comm/message.h"

#include "comm/byte_string_helper.h"

namespace Zuq::Comm {

using IO::ByteStringHelper;

IO::ByteString Request::ToByteString() const {
  return ByteStringHelper::LE::ShortToByteString(CmdId()) +
         ByteStringHelper::LE::LongToByteString(_timestamp);
}

IO::ByteString Response::ToByteString() const {
  return Request::ToByteString() + ByteStringHelper::LE::ShortToByteString(_resultStatus);
}

}  // namespace Zuq::Comm
