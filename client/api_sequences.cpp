/*
 * Runs two asynchronous steps on an API session the caller shares: connecting and greeting it,
 * then asking for a room in a lobby area. For each, Create stores the arguments, Execute starts
 * the work, and the session's callbacks lead to Finish, which reports through the caller's
 * callback. A disconnect competes with the reply, so both go through Finish, where outcome_
 * decides which one is reported.
 */
#include "client/api_sequences.h"

#include <utility>

#include "client/host_name.h"
#include "client/util/logger.h"

namespace ZuqgNetworkClient {

namespace A = Zuqg::Protocol::Api;

std::shared_ptr<ApiHelloSequence> ApiHelloSequence::Create(
    std::shared_ptr<InternalApi::API> api, std::string serverAddress, std::int32_t port,
    bool useSsl, bool useIpv6, std::vector<std::uint8_t> apiToken, Callback callback) {
  // The constructor is private, so std::make_shared cannot reach it. The object must be owned by a
  // shared_ptr before Execute, which calls shared_from_this.
  std::shared_ptr<ApiHelloSequence> sequence(new ApiHelloSequence());
  sequence->api_ = std::move(api);
  sequence->serverAddress_ = std::move(serverAddress);
  sequence->port_ = port;
  sequence->useSsl_ = useSsl;
  sequence->useIpv6_ = useIpv6;
  sequence->apiToken_ = std::move(apiToken);
  sequence->callback_ = std::move(callback);
  return sequence;
}

void ApiHelloSequence::Execute() {
  api_->UseSSL(useSsl_);
  api_->UseV6(useIpv6_);
  // The SSL and IPv6 choices are set before connecting. The strong self keeps the sequence alive
  // while the connection is pending, even if the caller drops its pointer.
  api_->Connect(serverAddress_, port_,
                [self = shared_from_this()](bool connected) { self->OnConnected(connected); });
}

void ApiHelloSequence::OnConnected(bool connected) {
  if (!connected) {
    Finish(A::GeneralResponse::ConnectionFailure());
    return;
  }
  // Hooked before the hello goes out, so a connection lost while waiting still ends the sequence.
  // The capture is weak because the sequence owns api_, and a strong one stored in its event would
  // form a cycle.
  outcome_.Hook(api_->OnDisconnected, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    util::Logger::Print("Api Disconnected!");
    self->Finish(A::GeneralResponse::Disconnected());
  });
  // No reply gives an empty Response, and a non-zero status, say 1003, passes the server's reply
  // on. Status 0 is reported as a general success, not as the hello reply.
  api_->Hello(apiToken_, [self = shared_from_this()](std::shared_ptr<const A::HelloResponse> r) {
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
  if (!outcome_.Claim()) return;
  if (callback_) callback_(CallbackResponse{std::move(response)});
}

std::shared_ptr<EnterLobbySequence> EnterLobbySequence::Create(
    std::shared_ptr<InternalApi::API> api, std::int32_t areaId,
    std::optional<std::string> hostNameFormat, Callback callback) {
  std::shared_ptr<EnterLobbySequence> sequence(new EnterLobbySequence());
  sequence->api_ = std::move(api);
  sequence->areaId_ = areaId;
  sequence->hostNameFormat_ = std::move(hostNameFormat);
  sequence->callback_ = std::move(callback);
  return sequence;
}

void EnterLobbySequence::Execute() {
  outcome_.Hook(api_->OnDisconnected, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->Finish(A::GeneralResponse::Disconnected(), std::nullopt);
  });
  auto self = shared_from_this();
  // Area -1 lets the server choose, so the area id comes from its reply; area 0 or above is
  // requested by number and that same number is reported back.
  if (areaId_ < 0) {
    api_->EnterLobbySomewhere(
        [self](std::shared_ptr<const A::EnterLobbySomewhereResponse> r) {
          if (r) self->OnGranted(r->AreaId, r->RtEndPoint, r->Token);
        },
        [self](std::shared_ptr<const A::EnterLobbySomewhereErrorResponse> r) {
          self->OnRefused(r, "EnterLobbySomewhere");
        });
  } else {
    api_->EnterLobby(
        areaId_,
        [self](std::shared_ptr<const A::EnterLobbyResponse> r) {
          if (r) self->OnGranted(self->areaId_, r->RtEndPoint, r->Token);
        },
        [self](std::shared_ptr<const A::EnterLobbyErrorResponse> r) {
          self->OnRefused(r, "EnterLobby");
        });
  }
}

void EnterLobbySequence::OnGranted(std::int32_t areaId, const A::EndPoint& endPoint,
                                   const std::vector<std::uint8_t>& token) {
  // A grant still ends as a connection failure, without a result, when no host name can be formed
  // from the end point's address.
  const auto host = FormatHostName(hostNameFormat_, endPoint.Address);
  if (!host) {
    Finish(A::GeneralResponse::ConnectionFailure(), std::nullopt);
    return;
  }
  Finish(A::GeneralResponse::Success(),
         CallbackResponse::EnterRoomResult{areaId, token, *host, endPoint.Port});
}

// The response may be null, which skips the log line but still finishes the sequence.
void EnterLobbySequence::OnRefused(const Session::ResponsePtr& response, const char* operation) {
  if (response) {
    util::Logger::Print(std::string(operation) +
                        " Error:" + std::to_string(response->ResultStatus()));
  }
  Finish(response, std::nullopt);
}

void EnterLobbySequence::Finish(Session::ResponsePtr response,
                                std::optional<CallbackResponse::EnterRoomResult> result) {
  if (!outcome_.Claim()) return;
  if (callback_) callback_(CallbackResponse{std::move(response), std::move(result)});
}

}  // namespace ZuqgNetworkClient
