#pragma once

// What scene code asks of any response: did it succeed, and which error code names it. Also the
// pseudo-responses for outcomes that never reached a server.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "comm/message.h"
#include "protocol/message.h"

namespace Zuqg::Protocol {

// The three static tests of a response that may be absent (null).
struct ResponseExtensions {
  // Present and its result status is 0.
  static bool IsSuccess(const ::Zuq::Comm::Response* response);
  // 1 login, 2 API, 3 real-time (by the class's namespace), a GenericResponse's own id, else 0.
  static std::int32_t GetPackageId(const ::Zuq::Comm::Response* response);
  // "{package}-{command id, 4+ upper-case hex digits}-{status as unsigned, 5+ digits}";
  // "0-0000-00000" without a response.
  static std::string ToErrorCode(const ::Zuq::Comm::Response* response);

  template <class R>
  static bool IsSuccess(const std::shared_ptr<R>& response) {
    return IsSuccess(response.get());
  }
  template <class R>
  static std::int32_t GetPackageId(const std::shared_ptr<R>& response) {
    return GetPackageId(response.get());
  }
  template <class R>
  static std::string ToErrorCode(const std::shared_ptr<R>& response) {
    return ToErrorCode(response.get());
  }
};

// The pseudo-response of one family (Login::, Api::, MultiAPI::GeneralResponse): command id 0,
// no body.
template <class Fam>
struct GeneralResponseOf final
    : ResponseMessage<GeneralResponseOf<Fam>, Fam, 0, "GeneralResponse"> {
  struct ResultStatusValue {
    static constexpr std::int16_t Success = 0;
    static constexpr std::int16_t ConnectionFailure = 1;
    static constexpr std::int16_t Disconnected = 2;
  };

  GeneralResponseOf() = default;
  GeneralResponseOf(std::int64_t timestamp, std::int16_t resultStatus) {
    this->Timestamp(timestamp);
    this->ResultStatus(resultStatus);
  }

  // A new response on every call, timestamp 0.
  static std::shared_ptr<GeneralResponseOf> Success() { return Of(ResultStatusValue::Success); }
  static std::shared_ptr<GeneralResponseOf> ConnectionFailure() {
    return Of(ResultStatusValue::ConnectionFailure);
  }
  static std::shared_ptr<GeneralResponseOf> Disconnected() {
    return Of(ResultStatusValue::Disconnected);
  }

 private:
  static std::shared_ptr<GeneralResponseOf> Of(std::int16_t status) {
    return std::make_shared<GeneralResponseOf>(0, status);
  }
};

namespace Client {

// The outcome of a client-side component, with the component's own package and command ids.
class GenericResponse final : public ::Zuq::Comm::Response, public MessageInfo {
 public:
  GenericResponse(std::int32_t packageId, std::int16_t cmdId, std::int16_t resultStatus,
                  std::int64_t timestamp)
      : Response(timestamp, resultStatus), packageId_(packageId), cmdId_(cmdId) {}
  // Reads the response header, then throws std::logic_error: a GenericResponse never travels.
  [[noreturn]] static std::shared_ptr<GenericResponse> Read(IO::ByteStringReader& reader);

  std::int32_t PackageId() const { return packageId_; }
  std::int16_t CmdId() const override { return cmdId_; }
  std::string_view ClassName() const override { return "GenericResponse"; }
  std::string_view FullName() const override { return "Zuqg.Protocol.Client.GenericResponse"; }

 private:
  std::int32_t packageId_;
  std::int16_t cmdId_;
};

}  // namespace Client

}  // namespace Zuqg::Protocol
