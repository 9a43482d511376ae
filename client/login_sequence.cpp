#include "client/login_sequence.h"

#include <stdexcept>
#include <utility>

#include "client/host_name.h"
#include "client/util/logger.h"

namespace ZuqgNetworkClient {

namespace L = Zuqg::Protocol::Login;

std::shared_ptr<LoginSequence> LoginSequence::Create(
    std::string serverAddress, std::uint16_t port, bool useSsl,
    std::optional<std::string> hostNameFormat, std::vector<std::uint8_t> guid,
    std::vector<std::uint8_t> key, std::string regionId, std::string languageId, Callback callback,
    std::shared_ptr<const Session::Clock> clock) {
  std::shared_ptr<LoginSequence> sequence(new LoginSequence());
  sequence->serverAddress_ = std::move(serverAddress);
  sequence->port_ = port;
  sequence->useSsl_ = useSsl;
  sequence->hostNameFormat_ = std::move(hostNameFormat);
  sequence->guid_ = std::move(guid);
  sequence->key_ = std::move(key);
  sequence->regionId_ = std::move(regionId);
  sequence->languageId_ = std::move(languageId);
  sequence->callback_ = std::move(callback);
  sequence->clock_ = std::move(clock);
  return sequence;
}

void LoginSequence::Execute() {
  if (guid_.size() != 16) throw std::invalid_argument("guid is not 16 bytes");
  if (key_.size() != 16) throw std::invalid_argument("key is not 16 bytes");
  loginApi_ = Session::Make<InternalApi::LoginAPI>(clock_);
  loginApi_->UseSSL(useSsl_);
  loginApi_->UseV6(false);
  loginApi_->Connect(serverAddress_, port_,
                     [self = shared_from_this()](bool connected) { self->OnConnected(connected); });
}

void LoginSequence::Polling() {
  if (loginApi_ && !IsFinished()) loginApi_->Polling();
}

void LoginSequence::OnConnected(bool connected) {
  if (IsFinished()) return;
  if (!connected) {
    if (!useIpv6_) {
      useIpv6_ = true;
      loginApi_->UseV6(true);
      loginApi_->Connect(serverAddress_, port_,
                         [self = shared_from_this()](bool retried) { self->OnConnected(retried); });
      return;
    }
    util::Logger::Print("Login Disconnected!");
    Finish(L::GeneralResponse::ConnectionFailure(), std::nullopt);
    return;
  }
  outcome_.Hook(loginApi_->OnDisconnected, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->OnLoginDisconnected();
  });
  auto self = shared_from_this();
  loginApi_->LoginWithServerTime(
      guid_, key_, ApiVersion, L::String2(regionId_), L::String2(languageId_),
      [self](std::shared_ptr<const L::LoginWithServerTimeResponse> r) {
        self->OnLoginAnswer(r, r != nullptr);
      },
      [self](std::shared_ptr<const L::LoginWithServerTimeErrorResponse> r) {
        self->OnLoginAnswer(r, false);
      });
}

void LoginSequence::OnLoginAnswer(const Session::ResponsePtr& response, bool success) {
  if (!success) {
    Finish(response, std::nullopt);
    return;
  }
  {
    std::lock_guard guard(mutex_);
    loginResponse_ = std::static_pointer_cast<const L::LoginWithServerTimeResponse>(response);
  }
  auto self = shared_from_this();
  loginApi_->EnterApi(
      [self](std::shared_ptr<const L::EnterApiResponse> r) { self->OnEnterApiAnswer(r); },
      [self](std::shared_ptr<const L::EnterApiErrorResponse> r) {
        if (r) {
          util::Logger::Print("EnterApi error:" + std::to_string(r->ResultStatus()) +
                              " disconnected");
        }
        self->Finish(r, std::nullopt);
      });
}

void LoginSequence::OnEnterApiAnswer(const Session::ResponsePtr& response) {
  const auto answer = std::static_pointer_cast<const L::EnterApiResponse>(response);
  if (!answer) {
    Finish(nullptr, std::nullopt);
    return;
  }
  const auto host = FormatHostName(hostNameFormat_, answer->ApiEndPoint.Address);
  if (!host) {
    util::Logger::Print("Login Disconnected!");
    Finish(L::GeneralResponse::ConnectionFailure(), std::nullopt);
    return;
  }
  CallbackResponse::LoginResult result;
  {
    std::lock_guard guard(mutex_);
    result.UserId = loginResponse_->Uid;
    result.ServerTime = loginResponse_->ServerTime;
  }
  result.ApiToken = answer->ApiToken;
  result.ApiEndpointAddress = *host;
  result.ApiEndpointPort = answer->ApiEndPoint.Port;
  result.UseIpv6 = useIpv6_;
  Finish(L::GeneralResponse::Success(), std::move(result));
}

void LoginSequence::OnLoginDisconnected() {
  Finish(L::GeneralResponse::Disconnected(), std::nullopt);
}

void LoginSequence::Finish(Session::ResponsePtr response,
                           std::optional<CallbackResponse::LoginResult> result) {
  if (!outcome_.Claim()) return;
  if (callback_) callback_(CallbackResponse{std::move(response), std::move(result)});
  // The session is closed after every outcome; once closed its threads end, so no thread stays
  // behind per login.
  std::weak_ptr<InternalApi::LoginAPI> weak = loginApi_;
  loginApi_->Disconnect([weak] {
    if (auto session = weak.lock()) session->Stop();
  });
}

}  // namespace ZuqgNetworkClient
