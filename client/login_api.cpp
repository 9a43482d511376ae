#include "client/login_api.h"

#include <utility>

namespace ZuqgNetworkClient::InternalApi {

namespace L = Zuqg::Protocol::Login;

LoginAPI::LoginAPI(std::shared_ptr<const Clock> clock)
    : Session(std::make_shared<L::LoginProtocolDecoder>(), std::move(clock)) {}

void LoginAPI::Login(const Bytes& guid, const Bytes& key, std::int16_t apiVersion,
                     const L::String2& regionId, const L::String2& languageId,
                     On<L::LoginResponse> onSuccess, On<L::LoginErrorResponse> onError) {
  Send<L::LoginResponse, L::LoginErrorResponse>(
      L::LoginRequest::Make(IssueTaskId(), guid, key, apiVersion, regionId, languageId),
      std::move(onSuccess), std::move(onError));
}

void LoginAPI::RegisterMyBasicInformation(const L::BasicInformation& info,
                                          On<L::RegisterMyBasicInformationResponse> onSuccess) {
  Send<L::RegisterMyBasicInformationResponse>(
      L::RegisterMyBasicInformationRequest::Make(IssueTaskId(), info), std::move(onSuccess));
}

void LoginAPI::GetMyBasicInformation(On<L::GetMyBasicInformationResponse> onSuccess,
                                     On<L::GetMyBasicInformationErrorResponse> onError) {
  Send<L::GetMyBasicInformationResponse, L::GetMyBasicInformationErrorResponse>(
      L::GetMyBasicInformationRequest::Make(IssueTaskId()), std::move(onSuccess),
      std::move(onError));
}

void LoginAPI::EnterApi(On<L::EnterApiResponse> onSuccess, On<L::EnterApiErrorResponse> onError) {
  Send<L::EnterApiResponse, L::EnterApiErrorResponse>(L::EnterApiRequest::Make(IssueTaskId()),
                                                      std::move(onSuccess), std::move(onError));
}

void LoginAPI::LoginWithServerTime(const Bytes& guid, const Bytes& key, std::int16_t apiVersion,
                                   const L::String2& regionId, const L::String2& languageId,
                                   On<L::LoginWithServerTimeResponse> onSuccess,
                                   On<L::LoginWithServerTimeErrorResponse> onError) {
  Send<L::LoginWithServerTimeResponse, L::LoginWithServerTimeErrorResponse>(
      L::LoginWithServerTimeRequest::Make(IssueTaskId(), guid, key, apiVersion, regionId,
                                          languageId),
      std::move(onSuccess), std::move(onError));
}

}  // namespace ZuqgNetworkClient::InternalApi
