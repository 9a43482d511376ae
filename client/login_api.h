#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/session.h"
#include "protocol/login/login.h"

namespace ZuqgNetworkClient::InternalApi {

// The session to the login server. It receives no pushes, sends no keep-alive and checks no
// availability; its requests time out only when its owner polls it. Callbacks run on the
// session's dispatcher thread (or on the polling thread for a time-out).
class LoginAPI final : public Session {
 public:
  template <class T>
  using On = std::function<void(std::shared_ptr<const T>)>;
  using Bytes = std::vector<std::uint8_t>;

  explicit LoginAPI(std::shared_ptr<const Clock> clock = Clock::Steady());

  void Login(const Bytes& guid, const Bytes& key, std::int16_t apiVersion,
             const Zuqg::Protocol::Login::String2& regionId,
             const Zuqg::Protocol::Login::String2& languageId,
             On<Zuqg::Protocol::Login::LoginResponse> onSuccess,
             On<Zuqg::Protocol::Login::LoginErrorResponse> onError);
  void RegisterMyBasicInformation(
      const Zuqg::Protocol::Login::BasicInformation& info,
      On<Zuqg::Protocol::Login::RegisterMyBasicInformationResponse> onSuccess);
  void GetMyBasicInformation(On<Zuqg::Protocol::Login::GetMyBasicInformationResponse> onSuccess,
                             On<Zuqg::Protocol::Login::GetMyBasicInformationErrorResponse> onError);
  void EnterApi(On<Zuqg::Protocol::Login::EnterApiResponse> onSuccess,
                On<Zuqg::Protocol::Login::EnterApiErrorResponse> onError);
  void LoginWithServerTime(const Bytes& guid, const Bytes& key, std::int16_t apiVersion,
                           const Zuqg::Protocol::Login::String2& regionId,
                           const Zuqg::Protocol::Login::String2& languageId,
                           On<Zuqg::Protocol::Login::LoginWithServerTimeResponse> onSuccess,
                           On<Zuqg::Protocol::Login::LoginWithServerTimeErrorResponse> onError);

 protected:
  void OnDisconnectedInternal() override {}
  Callback GetNotificationCallback(const ResponsePtr&) override { return nullptr; }
};

}  // namespace ZuqgNetworkClient::InternalApi
