#pragma once

// The login protocol: sign in with the account GUID and key, learn the user id and the server
// time, and ask for the API server's end point and token.

#include <cstdint>
#include <memory>
#include <vector>

#include "comm/byte_string_reader.h"
#include "comm/decoder.h"
#include "comm/message.h"
#include "comm/string_n.h"
#include "protocol/api/records.h"
#include "protocol/message.h"
#include "protocol/operations.h"
#include "protocol/responses.h"

namespace Zuqg::Protocol::Login {

struct Family {
  static constexpr FixedString kNamespace{"Zuqg.Protocol.Login"};
};

using ByteArrayHelper = ::Zuqg::Protocol::ByteArrayHelper;
using ::Zuqg::Protocol::NoErrorResponse;
using GeneralResponse = GeneralResponseOf<Family>;
using Api::BasicInformation;
using Api::EndPoint;

// Region and language ids.
using String2 = ::Zuqg::Protocol::LimitedStringOf<2, Family>;

// States of the login server (declared; the client does not read them).
struct ServerState {
  static constexpr std::int32_t Login = 0;
  static constexpr std::int32_t Running = 1;
};

ZQ_REQUEST(LoginRequest, 1) {
  std::vector<std::uint8_t> Guid;
  std::vector<std::uint8_t> Key;
  std::int16_t ApiVersion = 0;
  String2 RegionId;
  String2 LanguageId;
  ZQ_FIELDS(Wire::Fixed<16>(Guid), Wire::Fixed<16>(Key), ApiVersion, RegionId, LanguageId)
};
ZQ_RESPONSE(LoginResponse, 1) {
  std::int64_t Uid = 0;
  ZQ_FIELDS(Uid)
};
ZQ_ERROR_RESPONSE(LoginErrorResponse, 1);

ZQ_REQUEST(RegisterMyBasicInformationRequest, 2) {
  BasicInformation Info;
  ZQ_FIELDS(Info)
};
ZQ_RESPONSE(RegisterMyBasicInformationResponse, 2){};

ZQ_REQUEST(GetMyBasicInformationRequest, 3){};
ZQ_RESPONSE(GetMyBasicInformationResponse, 3) {
  BasicInformation Info;
  ZQ_FIELDS(Info)
};
ZQ_ERROR_RESPONSE(GetMyBasicInformationErrorResponse, 3);

ZQ_REQUEST(EnterApiRequest, 4){};
ZQ_RESPONSE(EnterApiResponse, 4) {
  EndPoint ApiEndPoint;
  std::vector<std::uint8_t> ApiToken;
  ZQ_FIELDS(ApiEndPoint, Wire::Fixed<16>(ApiToken))
};
ZQ_ERROR_RESPONSE(EnterApiErrorResponse, 4);

ZQ_REQUEST(LoginWithServerTimeRequest, 5) {
  std::vector<std::uint8_t> Guid;
  std::vector<std::uint8_t> Key;
  std::int16_t ApiVersion = 0;
  String2 RegionId;
  String2 LanguageId;
  ZQ_FIELDS(Wire::Fixed<16>(Guid), Wire::Fixed<16>(Key), ApiVersion, RegionId, LanguageId)
};
ZQ_RESPONSE(LoginWithServerTimeResponse, 5) {
  std::int64_t Uid = 0;
  // The server's clock in milliseconds since 1970-01-01 UTC.
  std::int64_t ServerTime = 0;
  ZQ_FIELDS(Uid, ServerTime)
};
ZQ_ERROR_RESPONSE(LoginWithServerTimeErrorResponse, 5);

// clang-format off
#define ZUQ_LOGIN_OPERATIONS(X)                                                                \
  X(Login, LoginRequest, LoginResponse, LoginErrorResponse)                                    \
  X(RegisterMyBasicInformation, RegisterMyBasicInformationRequest,                             \
    RegisterMyBasicInformationResponse, NoErrorResponse)                                       \
  X(GetMyBasicInformation, GetMyBasicInformationRequest, GetMyBasicInformationResponse,        \
    GetMyBasicInformationErrorResponse)                                                        \
  X(EnterApi, EnterApiRequest, EnterApiResponse, EnterApiErrorResponse)                        \
  X(LoginWithServerTime, LoginWithServerTimeRequest, LoginWithServerTimeResponse,              \
    LoginWithServerTimeErrorResponse)
// clang-format on

namespace Ops {
ZUQ_LOGIN_OPERATIONS(ZQ_OPERATION_ALIAS)
}  // namespace Ops
using Operations = OperationList<void ZUQ_LOGIN_OPERATIONS(ZQ_OPERATION)>;
using Pushes = TypeList<>;
static_assert(CheckTable<Operations, Pushes>());
static_assert(Operations::kSize == 5 && Wire::Ids<Operations>::kWithError == 4);

// The decoder of the login connection: ids 1 to 5.
class LoginProtocolDecoder final : public ::Zuq::Comm::Decoder {
 public:
  // The response at the reader, or none for an id other than 1 to 5. A failed command (status
  // not 0) gives its header-only error response; id 2 is always its one response class.
  Option<std::shared_ptr<::Zuq::Comm::Response>> DecodeResponse(
      IO::ByteStringReader& reader) override;
  Option<std::shared_ptr<::Zuq::Comm::Request>> DecodeRequest(
      IO::ByteStringReader& reader) override;
};

}  // namespace Zuqg::Protocol::Login
