#pragma once

// The client-to-client messages that clients (and a room's master bot) send each other inside
// the API server's client-bytes messages. Unlike the server families, every field can be set
// after construction. The kind byte in front of each message (0 request, 1 response) belongs to
// the network client.

#include <cstdint>
#include <memory>
#include <vector>

#include "comm/byte_string_reader.h"
#include "comm/decoder.h"
#include "comm/message.h"
#include "comm/string_n.h"
#include "protocol/message.h"
#include "protocol/operations.h"
#include "protocol/wire.h"

namespace ZuqgNetworkClient::Protocol {

namespace IO = ::Zuq::Comm::IO;
namespace Wire = ::Zuqg::Protocol::Wire;
using ::Zuqg::Protocol::NoErrorResponse;
using ::Zuqg::Protocol::OperationList;
using ::Zuqg::Protocol::Option;
using ::Zuqg::Protocol::TypeList;

struct Family {
  static constexpr ::Zuqg::Protocol::FixedString kNamespace{"ZuqgNetworkClient.Protocol"};
};

using ByteListHelper = ::Zuqg::Protocol::ListHelper<std::uint8_t>;

using String10 = ::Zuqg::Protocol::LimitedStringOf<10, Family>;
using String100 = ::Zuqg::Protocol::LimitedStringOf<100, Family>;

// The result codes of client-to-client answers: the shared ones.
struct ResultStatus : ::Zuqg::Protocol::CommonResultStatus {};

// The record of SampleRpc2Request (12 bytes).
struct SampleType {
  std::int32_t Key = 0;
  std::int64_t Value = 0;
  ZQ_RECORD(SampleType, Key, Value)
};

ZQ_REQUEST(EchoRequest, 0x4000) {
  std::vector<std::uint8_t> Bs;
  ZQ_FIELDS(Bs)
};
ZQ_RESPONSE(EchoResponse, 0x4000) {
  std::vector<std::uint8_t> Bs;
  ZQ_FIELDS(Bs)
};

ZQ_REQUEST(SampleRpc1Request, 0x4001) {
  std::int32_t One = 0;
  std::int64_t Two = 0;
  std::uint8_t Three = 0;
  std::int16_t Four = 0;
  ZQ_FIELDS(One, Two, Three, Four)
};
ZQ_RESPONSE(SampleRpc1Response, 0x4001){};

ZQ_REQUEST(SampleRpc2Request, 0x4002) {
  String100 Name;
  String10 SampleString10;
  ::ZuqgNetworkClient::Protocol::SampleType SampleType;
  ZQ_FIELDS(Name, SampleString10, SampleType)
};
ZQ_RESPONSE(SampleRpc2Response, 0x4002){};

// clang-format off
#define ZUQ_PEER_OPERATIONS(X)                                                  \
  X(Echo, EchoRequest, EchoResponse, NoErrorResponse)                           \
  X(SampleRpc1, SampleRpc1Request, SampleRpc1Response, NoErrorResponse)         \
  X(SampleRpc2, SampleRpc2Request, SampleRpc2Response, NoErrorResponse)
// clang-format on

namespace Ops {
ZUQ_PEER_OPERATIONS(ZQ_OPERATION_ALIAS)
}  // namespace Ops
using Operations = OperationList<void ZUQ_PEER_OPERATIONS(ZQ_OPERATION)>;
using Pushes = TypeList<>;
static_assert(::Zuqg::Protocol::CheckTable<Operations, Pushes>());

// The decoder of client-to-client messages; the reader stands just after the kind byte.
class ClientProtocolDecoder final : public ::Zuq::Comm::Decoder {
 public:
  Option<std::shared_ptr<::Zuq::Comm::Response>> DecodeResponse(
      IO::ByteStringReader& reader) override;
  Option<std::shared_ptr<::Zuq::Comm::Request>> DecodeRequest(
      IO::ByteStringReader& reader) override;
};

}  // namespace ZuqgNetworkClient::Protocol
