#include "protocol/peer/peer.h"

namespace ZuqgNetworkClient::Protocol {

using Table = ::Zuqg::Protocol::TableDecoder<Operations, Pushes>;

std::shared_ptr<::Zuq::Comm::Response> ClientProtocolDecoder::DecodeResponse(
    IO::ByteStringReader& reader) const {
  return Table::DecodeResponse(reader);
}

std::shared_ptr<::Zuq::Comm::Request> ClientProtocolDecoder::DecodeRequest(
    IO::ByteStringReader& reader) const {
  return Table::DecodeRequest(reader);
}

}  // namespace ZuqgNetworkClient::Protocol
