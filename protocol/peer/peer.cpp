#include "protocol/peer/peer.h"

namespace ZuqgNetworkClient::Protocol {

using Table = ::Zuqg::Protocol::TableDecoder<Operations, Pushes>;

Option<std::shared_ptr<::Zuq::Comm::Response>> ClientProtocolDecoder::DecodeResponse(
    IO::ByteStringReader& reader) {
  return Table::DecodeResponse(reader);
}

Option<std::shared_ptr<::Zuq::Comm::Request>> ClientProtocolDecoder::DecodeRequest(
    IO::ByteStringReader& reader) {
  return Table::DecodeRequest(reader);
}

}  // namespace ZuqgNetworkClient::Protocol
