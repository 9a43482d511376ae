/*
 * Decodes both directions through one table built from the operation list, so a new command needs
 * no change here.
 */
#include "protocol/login/login.h"

namespace Zuqg::Protocol::Login {

using Table = TableDecoder<Operations, Pushes>;

Option<std::shared_ptr<::Zuq::Comm::Response>> LoginProtocolDecoder::DecodeResponse(
    IO::ByteStringReader& reader) {
  return Table::DecodeResponse(reader);
}

// An unknown id gives none, with only its two bytes read.
Option<std::shared_ptr<::Zuq::Comm::Request>> LoginProtocolDecoder::DecodeRequest(
    IO::ByteStringReader& reader) {
  return Table::DecodeRequest(reader);
}

}  // namespace Zuqg::Protocol::Login
