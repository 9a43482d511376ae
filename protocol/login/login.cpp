#include "protocol/login/login.h"

namespace Zuqg::Protocol::Login {

using Table = TableDecoder<Operations, Pushes>;

std::shared_ptr<::Zuq::Comm::Response> LoginProtocolDecoder::DecodeResponse(
    IO::ByteStringReader& reader) const {
  return Table::DecodeResponse(reader);
}

std::shared_ptr<::Zuq::Comm::Request> LoginProtocolDecoder::DecodeRequest(
    IO::ByteStringReader& reader) const {
  return Table::DecodeRequest(reader);
}

}  // namespace Zuqg::Protocol::Login
