#pragma once

// The API protocol: its operation and push tables and its decoder. Each message family has its
// own header beside this one; list a family's rows here once its messages are declared.

#include <memory>

#include "comm/byte_string_reader.h"
#include "comm/decoder.h"
#include "comm/message.h"
#include "protocol/api/family.h"
#include "protocol/api/records.h"
#include "protocol/operations.h"

// One row per operation, in the order of the operation table:
//   X(OperationName, Request, Response, ErrorResponse or NoErrorResponse)
#define ZUQ_API_OPERATIONS(X)

// One row per server push: X(session field name, push response class).
#define ZUQ_API_PUSHES(X)

namespace Zuqg::Protocol::Api {

namespace Ops {
ZUQ_API_OPERATIONS(ZQ_OPERATION_ALIAS)
ZUQ_API_PUSHES(ZQ_PUSH_ALIAS)
}  // namespace Ops
using Operations = OperationList<void ZUQ_API_OPERATIONS(ZQ_OPERATION)>;
using Pushes = OperationList<void ZUQ_API_PUSHES(ZQ_PUSH)>;
static_assert(CheckTable<Operations, Pushes>());
// Once every family is listed, the table holds 86 operations (41 with an error response) and 11
// pushes, 97 response ids in all; assert those counts then:
//   static_assert(Operations::kSize == 86 && Pushes::kSize == 11);
//   static_assert(Wire::Ids<Operations>::kWithError == 41);

// The decoder of the API connection.
class ProtocolDecoder final : public ::Zuq::Comm::Decoder {
 public:
  // The reply, error reply or push at the reader, or none for an id the tables do not hold.
  Option<std::shared_ptr<::Zuq::Comm::Response>> DecodeResponse(
      IO::ByteStringReader& reader) override;
  // The request at the reader, or none (push ids have no request).
  Option<std::shared_ptr<::Zuq::Comm::Request>> DecodeRequest(
      IO::ByteStringReader& reader) override;
};

}  // namespace Zuqg::Protocol::Api
