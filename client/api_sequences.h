#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/api_session.h"
#include "client/sequence_outcome.h"

namespace ZuqgNetworkClient {

// Connects the API session to the end point the login server gave and greets it with the API
// token. The outcome arrives on the API dispatcher thread, or on the polling thread after the
// hello's time-out.
class ApiHelloSequence : public std::enable_shared_from_this<ApiHelloSequence> {
 public:
  struct CallbackResponse {
    Session::ResponsePtr Response;  // none when the hello was left without an answer
  };
  using Callback = std::function<void(const CallbackResponse&)>;

  static std::shared_ptr<ApiHelloSequence> Create(std::shared_ptr<InternalApi::API> api,
                                                  std::string serverAddress, std::int32_t port,
                                                  bool useSsl, bool useIpv6,
                                                  std::vector<std::uint8_t> apiToken,
                                                  Callback callback);
  void Execute();

 private:
  ApiHelloSequence() = default;
  void OnConnected(bool connected);
  void Finish(Session::ResponsePtr response);

  std::shared_ptr<InternalApi::API> api_;
  Callback callback_;
  std::string serverAddress_;
  std::int32_t port_ = 0;
  bool useSsl_ = false;
  bool useIpv6_ = false;
  std::vector<std::uint8_t> apiToken_;
  SequenceOutcome outcome_;
};

// Asks the API server for a room in an area (any area when the id is negative) and learns the
// real-time server's end point and token.
class EnterLobbySequence : public std::enable_shared_from_this<EnterLobbySequence> {
 public:
  struct CallbackResponse {
    struct EnterRoomResult {
      std::int32_t AreaId = 0;
      std::vector<std::uint8_t> RtToken;
      std::string RtEndpointAddress;
      std::int32_t RtEndpointPort = 0;
    };
    Session::ResponsePtr Response;
    std::optional<EnterRoomResult> Result;
  };
  using Callback = std::function<void(const CallbackResponse&)>;

  static std::shared_ptr<EnterLobbySequence> Create(std::shared_ptr<InternalApi::API> api,
                                                    std::int32_t areaId,
                                                    std::optional<std::string> hostNameFormat,
                                                    Callback callback);
  void Execute();

 private:
  EnterLobbySequence() = default;
  void OnGranted(std::int32_t areaId, const Zuqg::Protocol::Api::EndPoint& endPoint,
                 const std::vector<std::uint8_t>& token);
  void OnRefused(const Session::ResponsePtr& response, const char* operation);
  void Finish(Session::ResponsePtr response,
              std::optional<CallbackResponse::EnterRoomResult> result);

  std::shared_ptr<InternalApi::API> api_;
  Callback callback_;
  std::int32_t areaId_ = 0;
  std::optional<std::string> hostNameFormat_;
  SequenceOutcome outcome_;
};

}  // namespace ZuqgNetworkClient
