#include "protocol/api/api.h"

namespace Zuqg::Protocol::Api {

using Table = TableDecoder<Operations, Pushes>;

std::shared_ptr<::Zuq::Comm::Response> ProtocolDecoder::DecodeResponse(
    IO::ByteStringReader& reader) const {
  return Table::DecodeResponse(reader);
}

std::shared_ptr<::Zuq::Comm::Request> ProtocolDecoder::DecodeRequest(
    IO::ByteStringReader& reader) const {
  return Table::DecodeRequest(reader);
}

}  // namespace Zuqg::Protocol::Api
