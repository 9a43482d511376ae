#include "protocol/api/api.h"

namespace Zuqg::Protocol::Api {

using Table = TableDecoder<Operations, Pushes>;

Option<std::shared_ptr<::Zuq::Comm::Response>> ProtocolDecoder::DecodeResponse(
    IO::ByteStringReader& reader) {
  return Table::DecodeResponse(reader);
}

Option<std::shared_ptr<::Zuq::Comm::Request>> ProtocolDecoder::DecodeRequest(
    IO::ByteStringReader& reader) {
  return Table::DecodeRequest(reader);
}

}  // namespace Zuqg::Protocol::Api
