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
  sequence->_serverAddress = std::move(serverAddress);
  sequence->_port = port;
  sequence->_useSsl = useSsl;
  sequence->_hostNameFormat = std::move(hostNameFormat);
  sequence->_guid = std::move(guid);
  sequence->_key = std::move(key);
  sequence->_regionId = std::move(regionId);
  sequence->_languageId = std::move(languageId);
  sequence->_callback = std::move(callback);
  sequence->_clock = std::move(clock);
  return sequence;
}

void LoginSequence::Execute() {
  if (_guid.size() != 16) throw std::invalid_argument("guid is not 16 bytes");
  if (_key.size() != 16) throw std::invalid_argument("key is not 16 bytes");
  _loginApi = Session::Make<InternalApi::LoginAPI>(_clock);
  _loginApi->UseSSL(_useSsl);
  _loginApi->UseV6(false);
  _loginApi->Connect(_serverAddress, _port,
                     [self = shared_from_this()](bool connected) { self->OnConnected(connected); });
}

void LoginSequence::Polling() {
  if (_loginApi && !IsFinished()) _loginApi->Polling();
}

void LoginSequence::OnConnected(bool connected) {
  if (IsFinished()) return;
  if (!connected) {
    if (!_useIpv6) {
      _useIpv6 = true;
      _loginApi->UseV6(true);
      _loginApi->Connect(_serverAddress, _port,
                         [self = shared_from_this()](bool retried) { self->OnConnected(retried); });
      return;
    }
    util::Logger::Print("Login Disconnected!");
    Finish(L::GeneralResponse::ConnectionFailure(), std::nullopt);
    return;
  }
  _outcome.Hook(_loginApi->OnDisconnected, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->OnLoginDisconnected();
  });
  auto self = shared_from_this();
  _loginApi->LoginWithServerTime(
      _guid, _key, ApiVersion, L::String2(_regionId), L::String2(_languageId),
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
    std::lock_guard guard(_mutex);
    _loginResponse = std::static_pointer_cast<const L::LoginWithServerTimeResponse>(response);
  }
  auto self = shared_from_this();
  _loginApi->EnterApi(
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
  const auto host = FormatHostName(_hostNameFormat, answer->ApiEndPoint.Address);
  if (!host) {
    util::Logger::Print("Login Disconnected!");
    Finish(L::GeneralResponse::ConnectionFailure(), std::nullopt);
    return;
  }
  CallbackResponse::LoginResult result;
  {
    std::lock_guard guard(_mutex);
    result.UserId = _loginResponse->Uid;
    result.ServerTime = _loginResponse->ServerTime;
  }
  result.ApiToken = answer->ApiToken;
  result.ApiEndpointAddress = *host;
  result.ApiEndpointPort = answer->ApiEndPoint.Port;
  result.UseIpv6 = _useIpv6;
  Finish(L::GeneralResponse::Success(), std::move(result));
}

void LoginSequence::OnLoginDisconnected() {
  Finish(L::GeneralResponse::Disconnected(), std::nullopt);
}

void LoginSequence::Finish(Session::ResponsePtr response,
                           std::optional<CallbackResponse::LoginResult> result) {
  if (!_outcome.Claim()) return;
  if (_callback) _callback(CallbackResponse{std::move(response), std::move(result)});
  // The session is closed after every outcome; once closed its threads end, so no thread stays
  // behind per login.
  std::weak_ptr<InternalApi::LoginAPI> weak = _loginApi;
  _loginApi->Disconnect([weak] {
    if (auto session = weak.lock()) session->Stop();
  });
}

}  // namespace ZuqgNetworkClient
