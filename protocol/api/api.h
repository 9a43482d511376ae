/*
 * Builds the API protocol's compile-time tables from two row macros, one of requests with their
 * replies and one of server pushes, and declares the decoder that turns a frame into a message
 * object. A frame opens with a 2-byte command id and an 8-byte timestamp; a response adds a 2-byte
 * status, which makes its header 12 bytes. The id picks the table row, and for a row that names an
 * error response the status then picks between the two reply classes. Requests, replies and pushes
 * share one id space, so the checks after the lists stop the build when an id repeats or a row
 * count changes.
 */
#pragma once

// The API protocol: its operation and push tables and its decoder. Each message family has its
// own header beside this one.

#include <memory>

#include "comm/byte_string_reader.h"
#include "comm/decoder.h"
#include "comm/message.h"
#include "protocol/api/chat.h"
#include "protocol/api/client_bytes.h"
#include "protocol/api/counters.h"
#include "protocol/api/family.h"
#include "protocol/api/follow.h"
#include "protocol/api/gifts.h"
#include "protocol/api/lobby.h"
#include "protocol/api/notifications.h"
#include "protocol/api/party.h"
#include "protocol/api/private_space.h"
#include "protocol/api/quiz.h"
#include "protocol/api/records.h"
#include "protocol/api/seats.h"
#include "protocol/api/user.h"
#include "protocol/operations.h"

// One row per operation, in the order of the operation table:
//   X(OperationName, Request, Response, ErrorResponse or NoErrorResponse)
// clang-format off
#define ZUQ_API_OPERATIONS(X)                                                                      \
  X(Hello, HelloRequest, HelloResponse, NoErrorResponse)                                           \
  X(GetAreaList, GetAreaListRequest, GetAreaListResponse, GetAreaListErrorResponse)                \
  X(EnterLobby, EnterLobbyRequest, EnterLobbyResponse, EnterLobbyErrorResponse)                    \
  X(GetAreaWithMasterBotList, GetAreaWithMasterBotListRequest,                                     \
    GetAreaWithMasterBotListResponse, GetAreaWithMasterBotListErrorResponse)                       \
  X(ChangeAreaServer, ChangeAreaServerRequest, ChangeAreaServerResponse, NoErrorResponse)          \
  X(EnterLobbySomewhere, EnterLobbySomewhereRequest,                                               \
    EnterLobbySomewhereResponse, EnterLobbySomewhereErrorResponse)                                 \
  X(GetVersion, GetVersionRequest, GetVersionResponse, GetVersionErrorResponse)                    \
  X(MoveByChangingAreaServerType, MoveByChangingAreaServerTypeRequest,                             \
    MoveByChangingAreaServerTypeResponse, NoErrorResponse)                                         \
  X(GetListWithAreaType, GetListWithAreaTypeRequest,                                               \
    GetListWithAreaTypeResponse, GetListWithAreaTypeErrorResponse)                                 \
  X(GetFixedSeatVenueStatus, GetFixedSeatVenueStatusRequest,                                       \
    GetFixedSeatVenueStatusResponse, GetFixedSeatVenueStatusErrorResponse)                         \
  X(GetFixedSeatListInCurrentArea, GetFixedSeatListInCurrentAreaRequest,                           \
    GetFixedSeatListInCurrentAreaResponse, GetFixedSeatListInCurrentAreaErrorResponse)             \
  X(ReserveFixedSeat, ReserveFixedSeatRequest,                                                     \
    ReserveFixedSeatResponse, ReserveFixedSeatErrorResponse)                                       \
  X(GetMyFixedSeat, GetMyFixedSeatRequest, GetMyFixedSeatResponse, GetMyFixedSeatErrorResponse)    \
  X(CancelFixedSeat, CancelFixedSeatRequest,                                                       \
    CancelFixedSeatResponse, CancelFixedSeatErrorResponse)                                         \
  X(ClientBytesToOneClient, ClientBytesToOneClientRequest,                                         \
    ClientBytesToOneClientResponse, NoErrorResponse)                                               \
  X(ClientBytesToAnyClients, ClientBytesToAnyClientsRequest,                                       \
    ClientBytesToAnyClientsResponse, NoErrorResponse)                                              \
  X(CreateMeetingRoom, CreateMeetingRoomRequest,                                                   \
    CreateMeetingRoomResponse, CreateMeetingRoomErrorResponse)                                     \
  X(EnterMeetingRoom, EnterMeetingRoomRequest,                                                     \
    EnterMeetingRoomResponse, EnterMeetingRoomErrorResponse)                                       \
  X(LeaveMeetingRoom, LeaveMeetingRoomRequest,                                                     \
    LeaveMeetingRoomResponse, LeaveMeetingRoomErrorResponse)                                       \
  X(ClientBytesToMeetingRoom, ClientBytesToMeetingRoomRequest,                                     \
    ClientBytesToMeetingRoomResponse, NoErrorResponse)                                             \
  X(GetMeetingRoomMembers, GetMeetingRoomMembersRequest,                                           \
    GetMeetingRoomMembersResponse, GetMeetingRoomMembersErrorResponse)                             \
  X(BytesToMb, BytesToMbRequest, BytesToMbResponse, BytesToMbErrorResponse)                        \
  X(LeaveBattle, LeaveBattleRequest, LeaveBattleResponse, LeaveBattleErrorResponse)                \
  X(SendQuizAnswer, SendQuizAnswerRequest, SendQuizAnswerResponse, NoErrorResponse)                \
  X(CancelQuizAnswer, CancelQuizAnswerRequest, CancelQuizAnswerResponse, NoErrorResponse)          \
  X(GetMyQuizAnswers, GetMyQuizAnswersRequest,                                                     \
    GetMyQuizAnswersResponse, GetMyQuizAnswersErrorResponse)                                       \
  X(SendQuizV2Answer, SendQuizV2AnswerRequest, SendQuizV2AnswerResponse, NoErrorResponse)          \
  X(GetMyQuizV2Answers, GetMyQuizV2AnswersRequest,                                                 \
    GetMyQuizV2AnswersResponse, GetMyQuizV2AnswersErrorResponse)                                   \
  X(LocalChat, LocalChatRequest, LocalChatResponse, NoErrorResponse)                               \
  X(DirectChat, DirectChatRequest, DirectChatResponse, NoErrorResponse)                            \
  X(MultiDirectChat, MultiDirectChatRequest, MultiDirectChatResponse, NoErrorResponse)             \
  X(LocalChatWithType, LocalChatWithTypeRequest, LocalChatWithTypeResponse, NoErrorResponse)       \
  X(PartyChatWithType, PartyChatWithTypeRequest, PartyChatWithTypeResponse, NoErrorResponse)       \
  X(DirectChatWithType, DirectChatWithTypeRequest, DirectChatWithTypeResponse, NoErrorResponse)    \
  X(GetGroupChatList, GetGroupChatListRequest,                                                     \
    GetGroupChatListResponse, GetGroupChatListErrorResponse)                                       \
  X(JoinGroupChat, JoinGroupChatRequest, JoinGroupChatResponse, NoErrorResponse)                   \
  X(LeaveGroupChat, LeaveGroupChatRequest, LeaveGroupChatResponse, NoErrorResponse)                \
  X(SendGroupChat, SendGroupChatRequest, SendGroupChatResponse, NoErrorResponse)                   \
  X(RequestMatching, RequestMatchingRequest,                                                       \
    RequestMatchingResponse, RequestMatchingErrorResponse)                                         \
  X(CancelMatching, CancelMatchingRequest, CancelMatchingResponse, NoErrorResponse)                \
  X(CheckAlive, CheckAliveRequest, CheckAliveResponse, NoErrorResponse)                            \
  X(UpdateMyBasicInformation, UpdateMyBasicInformationRequest,                                     \
    UpdateMyBasicInformationResponse, NoErrorResponse)                                             \
  X(GetUserBasicInformation, GetUserBasicInformationRequest,                                       \
    GetUserBasicInformationResponse, GetUserBasicInformationErrorResponse)                         \
  X(SearchUsers, SearchUsersRequest, SearchUsersResponse, SearchUsersErrorResponse)                \
  X(GetAreaId, GetAreaIdRequest, GetAreaIdResponse, GetAreaIdErrorResponse)                        \
  X(RecordAction, RecordActionRequest, RecordActionResponse, NoErrorResponse)                      \
  X(ReportSuspiciousChat, ReportSuspiciousChatRequest,                                             \
    ReportSuspiciousChatResponse, NoErrorResponse)                                                 \
  X(UpdateMyBasicInformation2, UpdateMyBasicInformation2Request,                                   \
    UpdateMyBasicInformation2Response, NoErrorResponse)                                            \
  X(GetUserBasicInformation2, GetUserBasicInformation2Request,                                     \
    GetUserBasicInformation2Response, GetUserBasicInformation2ErrorResponse)                       \
  X(AddMyBadge, AddMyBadgeRequest, AddMyBadgeResponse, NoErrorResponse)                            \
  X(UpdateMyProfileCard, UpdateMyProfileCardRequest,                                               \
    UpdateMyProfileCardResponse, NoErrorResponse)                                                  \
  X(GetProfileCard, GetProfileCardRequest, GetProfileCardResponse, GetProfileCardErrorResponse)    \
  X(GetProfileCardAndFollowee, GetProfileCardAndFolloweeRequest,                                   \
    GetProfileCardAndFolloweeResponse, GetProfileCardAndFolloweeErrorResponse)                     \
  X(SendCurrentFieldArea, SendCurrentFieldAreaRequest,                                             \
    SendCurrentFieldAreaResponse, NoErrorResponse)                                                 \
  X(DeleteMyData, DeleteMyDataRequest, DeleteMyDataResponse, NoErrorResponse)                      \
  X(EnterHalonsferNotificationGroup, EnterHalonsferNotificationGroupRequest,                       \
    EnterHalonsferNotificationGroupResponse, EnterHalonsferNotificationGroupErrorResponse)         \
  X(LeaveHalonsferNotificationGroup, LeaveHalonsferNotificationGroupRequest,                       \
    LeaveHalonsferNotificationGroupResponse, NoErrorResponse)                                      \
  X(GetHalonsferCount, GetHalonsferCountRequest,                                                   \
    GetHalonsferCountResponse, GetHalonsferCountErrorResponse)                                     \
  X(CountUpHalonsfer, CountUpHalonsferRequest,                                                     \
    CountUpHalonsferResponse, CountUpHalonsferErrorResponse)                                       \
  X(CreatePrivateSpace, CreatePrivateSpaceRequest, CreatePrivateSpaceResponse, NoErrorResponse)    \
  X(JoinPrivateSpace, JoinPrivateSpaceRequest, JoinPrivateSpaceResponse, NoErrorResponse)          \
  X(ExitFromPrivateSpace, ExitFromPrivateSpaceRequest,                                             \
    ExitFromPrivateSpaceResponse, NoErrorResponse)                                                 \
  X(SendGift, SendGiftRequest, SendGiftResponse, NoErrorResponse)                                  \
  X(GetGiftTransmissionHistory, GetGiftTransmissionHistoryRequest,                                 \
    GetGiftTransmissionHistoryResponse, GetGiftTransmissionHistoryErrorResponse)                   \
  X(GetGiftReceptionHistory, GetGiftReceptionHistoryRequest,                                       \
    GetGiftReceptionHistoryResponse, GetGiftReceptionHistoryErrorResponse)                         \
  X(GetItemBoxStatus, GetItemBoxStatusRequest,                                                     \
    GetItemBoxStatusResponse, GetItemBoxStatusErrorResponse)                                       \
  X(PickUpUserGift, PickUpUserGiftRequest, PickUpUserGiftResponse, PickUpUserGiftErrorResponse)    \
  X(PickUpSystemGift, PickUpSystemGiftRequest,                                                     \
    PickUpSystemGiftResponse, PickUpSystemGiftErrorResponse)                                       \
  X(GetUserItemBoxDetail, GetUserItemBoxDetailRequest,                                             \
    GetUserItemBoxDetailResponse, GetUserItemBoxDetailErrorResponse)                               \
  X(GetSystemItemBoxDetail, GetSystemItemBoxDetailRequest,                                         \
    GetSystemItemBoxDetailResponse, GetSystemItemBoxDetailErrorResponse)                           \
  X(CreateParty, CreatePartyRequest, CreatePartyResponse, NoErrorResponse)                         \
  X(InviteToParty, InviteToPartyRequest, InviteToPartyResponse, NoErrorResponse)                   \
  X(AcceptPartyInvitation, AcceptPartyInvitationRequest,                                           \
    AcceptPartyInvitationResponse, NoErrorResponse)                                                \
  X(RejectPartyInvitation, RejectPartyInvitationRequest,                                           \
    RejectPartyInvitationResponse, NoErrorResponse)                                                \
  X(LeaveFromParty, LeaveFromPartyRequest, LeaveFromPartyResponse, NoErrorResponse)                \
  X(BreakupParty, BreakupPartyRequest, BreakupPartyResponse, NoErrorResponse)                      \
  X(CancelPartyInviting, CancelPartyInvitingRequest,                                               \
    CancelPartyInvitingResponse, NoErrorResponse)                                                  \
  X(ChangePartyOwner, ChangePartyOwnerRequest, ChangePartyOwnerResponse, NoErrorResponse)          \
  X(GetPartyInformation, GetPartyInformationRequest,                                               \
    GetPartyInformationResponse, GetPartyInformationErrorResponse)                                 \
  X(SetPartyPolicy, SetPartyPolicyRequest, SetPartyPolicyResponse, NoErrorResponse)                \
  X(SetPartyHidingStatus, SetPartyHidingStatusRequest,                                             \
    SetPartyHidingStatusResponse, NoErrorResponse)                                                 \
  X(SearchParties, SearchPartiesRequest, SearchPartiesResponse, SearchPartiesErrorResponse)        \
  X(GetFolloweeList, GetFolloweeListRequest,                                                       \
    GetFolloweeListResponse, GetFolloweeListErrorResponse)                                         \
  X(GetFollowerList, GetFollowerListRequest,                                                       \
    GetFollowerListResponse, GetFollowerListErrorResponse)                                         \
  X(FollowUser, FollowUserRequest, FollowUserResponse, NoErrorResponse)                            \
  X(UnfollowUser, UnfollowUserRequest, UnfollowUserResponse, NoErrorResponse)
// clang-format on

// One row per server push, in the session's declaration order, the only list of them:
//   X(session field name, push response class, route)
// The route is where the network client takes it: Event raises the client's event of the same
// name; Dispatch hands its bytes to the client-to-client dispatch.
// clang-format off
#define ZUQ_API_PUSHES(X)                                                                          \
  X(OnClientBytes, ClientBytesResponse, Dispatch)                                                  \
  X(OnClientBytesFromMeetingRoom, ClientBytesFromMeetingRoomResponse, Event)                       \
  X(OnBytesFromMb, BytesFromMbResponse, Dispatch)                                                  \
  X(OnReceiveChatMessage, ReceiveChatMessageResponse, Event)                                       \
  X(OnReceiveChatMessageWithType, ReceiveChatMessageWithTypeResponse, Event)                       \
  X(OnGroupChatListChangedNotification, GroupChatListChangedNotificationResponse, Event)           \
  X(OnGroupChatMessage, GroupChatMessageResponse, Event)                                           \
  X(OnIdNotification, IdNotificationResponse, Event)                                               \
  X(OnStringNotification, StringNotificationResponse, Event)                                       \
  X(OnHalonsferCountNotification, HalonsferCountNotificationResponse, Event)                       \
  X(OnGiftReceived, GiftReceivedResponse, Event)
// clang-format on

namespace Zuqg::Protocol::Api {

namespace Ops {
// Both tables are expanded twice, here into declarations inside Ops and below into the template
// arguments of the two lists, so a new row reaches both places without a second edit. Nothing
// separates the rows in a table, so the row macro has to supply its own punctuation: a complete
// declaration here, a leading comma in the lists. That is why each list starts with a bare void,
// which gives the first comma something to follow; it is not an entry, and kSize does not count
// it. An operation row passes four arguments and a push row three, hence the separate macros.
ZUQ_API_OPERATIONS(ZQ_OPERATION_ALIAS)
ZUQ_API_PUSHES(ZQ_PUSH_ALIAS)
}  // namespace Ops
using Operations = OperationList<void ZUQ_API_OPERATIONS(ZQ_OPERATION)>;
using Pushes = OperationList<void ZUQ_API_PUSHES(ZQ_PUSH)>;
// The two lists are checked together because a response frame says nothing about its origin beyond
// its id: DecodeResponse finds replies and pushes by the same two bytes. If an operation took
// 0x7002, the id of the ReceiveChatMessageResponse push, a frame starting 02 70 could mean either
// class. A reply and its error response do share an id, and the status tells them apart, so that
// pair is one row and not a repeat. The check runs while compiling, so a clash never reaches a
// running decoder.
static_assert(CheckTable<Operations, Pushes>(), "API command ids repeat");
// Counts operation rows, one request class each. The number is written by hand so that a row lost
// or added by accident in the long macro stops the build. A deliberate change has to update it
// together with the total below and, when the row names an error response, the error count too:
// one new operation with an error response makes these 87, 98 and 42. The id lists in the API test
// must gain the new id as well, since that test compares them with the tables exactly.
static_assert(Operations::kSize == 86, "86 API requests");
// Each operation brings one ordinary reply class and each push one response class, so 86 + 11 =
// 97. Error responses are left out because they reuse the id of their operation; this makes 97
// also the number of distinct ids that DecodeResponse knows, the figure the API test expects from
// its three literal lists (41 + 12 + 44). A new push changes this total and the push count but
// leaves the operation count alone.
static_assert(Operations::kSize + Pushes::kSize == 97, "97 API responses");
// Counts the rows whose fourth argument is a real error class, which leaves 86 - 41 = 45 rows with
// NoErrorResponse. The choice changes how bytes are read: with an error class, any status but 0
// gives that class and reading stops after the 12-byte header; without one, the ordinary response
// reads its body whatever the status. GetAreaList with status 1 gives GetAreaListErrorResponse,
// while ChangeAreaServer with status 1003 still gives ChangeAreaServerResponse with its area id.
// Swapping a row's fourth argument therefore alters the wire format the decoder accepts, and this
// count notices it.
static_assert(Wire::Ids<Operations>::kWithError == 41, "41 API error responses");
// Counts push rows. The two checks above already imply 97 - 86 = 11, but this one names the push
// table directly when a row there is the cause. Pushes have no request class, so DecodeRequest
// answers none for their ids, and they have no error class either, so a push with a failure status
// is still read as its one response class, body included. The test's kPushIds holds the same 11
// ids and has to follow a change here.
static_assert(Pushes::kSize == 11, "11 API server pushes");

// The decoder of the API connection.
class ProtocolDecoder final : public ::Zuq::Comm::Decoder {
 public:
  // The reply, error reply or push at the reader, or none for an id the tables do not hold.
  Option<std::shared_ptr<::Zuq::Comm::Response>> DecodeResponse(
      IO::ByteStringReader& reader) override;
  // The request at the reader, or none (push ids have no request).
  Option<std::shared_ptr<::Zuq::Comm::Request>> DecodeRequest(
      IO::ByteStringReader& reader) override;
};

}  // namespace Zuqg::Protocol::Api
