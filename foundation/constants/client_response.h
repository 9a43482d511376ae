#pragma once

// Results the client produces itself for its multi-step operations (connecting, changing area,
// entering an event area), in the protocol's response form so that one error dialog shows server
// and client failures alike: a GenericResponse with package id 0, the component's command id,
// the result status and time stamp 0. Through the protocol's error-code text they read
// "0-0002-00104" (ConnectionManagerResponse::UpdateRequiredError) and so on.
//
// Each named result is one shared instance, made on first use.

#include <cstdint>
#include <memory>

#include "protocol/responses.h"

namespace Util {

class ClientResponse {
 public:
  using Response = std::shared_ptr<Zuqg::Protocol::Client::GenericResponse>;

  static constexpr std::int32_t PackageId = 0;

  enum class CmdId : std::int16_t {
    ChangeFieldRegion = 1,
    ConnectionManager = 2,
    MainScene = 3,
    CommunicationArea = 4,
    Arena = 5,
    Quiz = 6,
    Vote = 7,
  };

  ClientResponse() = delete;

  // A new response (package id 0, `cmdId`, `resultStatus`, time stamp 0).
  static Response IssueClientResponse(CmdId cmdId, std::int16_t resultStatus);
};

namespace detail {
// The results of one component: IssueResponse(status) and shared instances by status.
template <ClientResponse::CmdId Cmd>
struct ComponentResponse {
  static constexpr ClientResponse::CmdId CommandId = Cmd;
  static ClientResponse::Response IssueResponse(std::int16_t resultStatus) {
    return ClientResponse::IssueClientResponse(Cmd, resultStatus);
  }
  template <std::int16_t Status>
  static const ClientResponse::Response& Shared() {
    static const ClientResponse::Response response = IssueResponse(Status);
    return response;
  }
};
}  // namespace detail

// One named result: a status constant and its shared instance.
#define ZUQ_CLIENT_RESULT(Name, Status)                \
  static constexpr std::int16_t Name##Status = Status; \
  static const ClientResponse::Response& Name() {      \
    return Shared<Status>();                           \
  }

struct FieldRegionManagerResponse
    : detail::ComponentResponse<ClientResponse::CmdId::ChangeFieldRegion> {
  ZUQ_CLIENT_RESULT(Success, 0)
  ZUQ_CLIENT_RESULT(UnknownError, 1)
};

struct ConnectionManagerResponse
    : detail::ComponentResponse<ClientResponse::CmdId::ConnectionManager> {
  ZUQ_CLIENT_RESULT(Success, 0)
  ZUQ_CLIENT_RESULT(ConnectUnknownError, 100)
  ZUQ_CLIENT_RESULT(DisconnectedError, 101)
  ZUQ_CLIENT_RESULT(TokenDecodeError, 102)
  ZUQ_CLIENT_RESULT(UserInformationError, 103)
  ZUQ_CLIENT_RESULT(UpdateRequiredError, 104)
  ZUQ_CLIENT_RESULT(ResourceDownloadError, 105)
  ZUQ_CLIENT_RESULT(IllegalOperationError, 106)
  ZUQ_CLIENT_RESULT(SwitchAreaError, 200)
  ZUQ_CLIENT_RESULT(SentBackError, 201)
  ZUQ_CLIENT_RESULT(EnsureReadyTimeOutError, 202)
};

struct MainSceneResponse : detail::ComponentResponse<ClientResponse::CmdId::MainScene> {
  ZUQ_CLIENT_RESULT(Success, 0)
  ZUQ_CLIENT_RESULT(UnknownError, 1)
  ZUQ_CLIENT_RESULT(ConnectionError, 2)
};

struct CommunicationAreaResponse
    : detail::ComponentResponse<ClientResponse::CmdId::CommunicationArea> {
  ZUQ_CLIENT_RESULT(Success, 0)
  ZUQ_CLIENT_RESULT(UnknownError, 1)
  ZUQ_CLIENT_RESULT(NoSettingsError, 2)
  ZUQ_CLIENT_RESULT(NoRoomError, 3)
};

struct ArenaResponse : detail::ComponentResponse<ClientResponse::CmdId::Arena> {
  ZUQ_CLIENT_RESULT(Success, 0)
  ZUQ_CLIENT_RESULT(UnknownError, 1)
  ZUQ_CLIENT_RESULT(NoSettingsError, 2)
  ZUQ_CLIENT_RESULT(NoScreenError, 3)
};

struct QuizResponse : detail::ComponentResponse<ClientResponse::CmdId::Quiz> {
  ZUQ_CLIENT_RESULT(Success, 0)
  ZUQ_CLIENT_RESULT(UnknownError, 1)
  ZUQ_CLIENT_RESULT(NoCommonSettingsError, 102)
  ZUQ_CLIENT_RESULT(NoResultError, 103)
};

struct VoteResponse : detail::ComponentResponse<ClientResponse::CmdId::Vote> {
  ZUQ_CLIENT_RESULT(Success, 0)
  ZUQ_CLIENT_RESULT(UnknownError, 1)
  ZUQ_CLIENT_RESULT(NoSettingsError, 2)
  ZUQ_CLIENT_RESULT(NoEventError, 3)
};

#undef ZUQ_CLIENT_RESULT

}  // namespace Util
