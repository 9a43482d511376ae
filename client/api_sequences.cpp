#include "client/api_sequences.h"

#include <utility>

#include "client/host_name.h"
#include "client/util/logger.h"

namespace ZuqgNetworkClient {

namespace A = Zuqg::Protocol::Api;

std::shared_ptr<ApiHelloSequence> ApiHelloSequence::Create(
    std::shared_ptr<InternalApi::API> api, std::string serverAddress, std::int32_t port,
    bool useSsl, bool useIpv6, std::vector<std::uint8_t> apiToken, Callback callback) {
  std::shared_ptr<ApiHelloSequence> sequence(new ApiHelloSequence());
  sequence->_api = std::move(api);
  sequence->_serverAddress = std::move(serverAddress);
  sequence->_port = port;
  sequence->_useSsl = useSsl;
  sequence->_useIpv6 = useIpv6;
  sequence->_apiToken = std::move(apiToken);
  sequence->_callback = std::move(callback);
  return sequence;
}

void ApiHelloSequence::Execute() {
  _api->UseSSL(_useSsl);
  _api->UseV6(_useIpv6);
  _api->Connect(_serverAddress, _port,
                [self = shared_from_this()](bool connected) { self->OnConnected(connected); });
}

void ApiHelloSequence::OnConnected(bool connected) {
  if (!connected) {
    Finish(A::GeneralResponse::ConnectionFailure());
    return;
  }
  _outcome.Hook(_api->OnDisconnected, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    util::Logger::Print("Api Disconnected!");
    self->Finish(A::GeneralResponse::Disconnected());
  });
  _api->Hello(_apiToken, [self = shared_from_this()](std::shared_ptr<const A::HelloResponse> r) {
    util::Logger::Print("API Connected!");
    if (!r) {
      self->Finish(nullptr);
    } else if (r->ResultStatus() != 0) {
      self->Finish(r);
    } else {
      self->Finish(A::GeneralResponse::Success());
    }
  });
}

void ApiHelloSequence::Finish(Session::ResponsePtr response) {
  if (!_outcome.Claim()) return;
  if (_callback) _callback(CallbackResponse{std::move(response)});
}

std::shared_ptr<EnterLobbySequence> EnterLobbySequence::Create(
    std::shared_ptr<InternalApi::API> api, std::int32_t areaId,
    std::optional<std::string> hostNameFormat, Callback callback) {
  std::shared_ptr<EnterLobbySequence> sequence(new EnterLobbySequence());
  sequence->_api = std::move(api);
  sequence->_areaId = areaId;
  sequence->_hostNameFormat = std::move(hostNameFormat);
  sequence->_callback = std::move(callback);
  return sequence;
}

void EnterLobbySequence::Execute() {
  _outcome.Hook(_api->OnDisconnected, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->Finish(A::GeneralResponse::Disconnected(), std::nullopt);
  });
  auto self = shared_from_this();
  if (_areaId < 0) {
    _api->EnterLobbySomewhere(
        [self](std::shared_ptr<const A::EnterLobbySomewhereResponse> r) {
          if (r) self->OnGranted(r->AreaId, r->RtEndPoint, r->Token);
        },
        [self](std::shared_ptr<const A::EnterLobbySomewhereErrorResponse> r) {
          self->OnRefused(r, "EnterLobbySomewhere");
        });
  } else {
    _api->EnterLobby(
        _areaId,
        [self](std::shared_ptr<const A::EnterLobbyResponse> r) {
          if (r) self->OnGranted(self->_areaId, r->RtEndPoint, r->Token);
        },
        [self](std::shared_ptr<const A::EnterLobbyErrorResponse> r) {
          self->OnRefused(r, "EnterLobby");
        });
  }
}

void EnterLobbySequence::OnGranted(std::int32_t areaId, const A::EndPoint& endPoint,
                                   const std::vector<std::uint8_t>& token) {
  const auto host = FormatHostName(_hostNameFormat, endPoint.Address);
  if (!host) {
    Finish(A::GeneralResponse::ConnectionFailure(), std::nullopt);
    return;
  }
  Finish(A::GeneralResponse::Success(),
         CallbackResponse::EnterRoomResult{areaId, token, *host, endPoint.Port});
}

void EnterLobbySequence::OnRefused(const Session::ResponsePtr& response, const char* operation) {
  if (response) {
    util::Logger::Print(std::string(operation) +
                        " Error:" + std::to_string(response->ResultStatus()));
  }
  Finish(response, std::nullopt);
}

void EnterLobbySequence::Finish(Session::ResponsePtr response,
                                std::optional<CallbackResponse::EnterRoomResult> result) {
  if (!_outcome.Claim()) return;
  if (_callback) _callback(CallbackResponse{std::move(response), std::move(result)});
}

}  // namespace ZuqgNetworkClient
