#pragma once

// The keep-alive of the API connection, matching with other users, and the server's id and text
// notifications.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"

namespace Zuqg::Protocol::Api {

// Kinds of IdNotificationResponse (the Nid field). Unknown values pass through.
enum class NotificationId : std::int32_t {
  PartyInvitation = 1,
  CancelPartyInviting = 2,
  NewPartyMember = 3,
  RejectPartyInvitation = 4,
  LeaveFromParty = 5,
  PartyStatusChanged = 6,
  PartyOwnerChanged = 7,
  BreakupParty = 8,
  WaitingForMatch = 9,
  CheckVersion = 10,
  ResourceFileUpdated = 100,
  Maintenance = 101,
  PreNoticeForEventInArenaA = 102,
  PreNoticeForEventInArenaB = 103,
  PreNoticeForEventInSubArena1 = 104,
  PreNoticeForEventInSubArena2 = 105,
  PreNoticeForEventInSubArena3 = 106,
  DuringEventInArenaA = 107,
  DuringEventInArenaB = 108,
  DuringEventInSubArena1 = 109,
  DuringEventInSubArena2 = 110,
  DuringEventInSubArena3 = 111,
  SwitchEffect = 200,
};

// Sent when nothing else has been sent for a while; the reply only proves the server is there.
ZQ_REQUEST(CheckAliveRequest, 0x0090){};
ZQ_RESPONSE(CheckAliveResponse, 0x0090){};

ZQ_REQUEST(RequestMatchingRequest, 0xA100) {
  std::uint8_t RoomId = 0;
  ZQ_FIELDS(RoomId)
};
// The area whose room the matched users enter, and those users.
ZQ_RESPONSE(RequestMatchingResponse, 0xA100) {
  std::int32_t AreaId = 0;
  std::vector<std::int64_t> Uids;
  ZQ_FIELDS(AreaId, Uids)
};
ZQ_ERROR_RESPONSE(RequestMatchingErrorResponse, 0xA100);

ZQ_REQUEST(CancelMatchingRequest, 0xA103){};
ZQ_RESPONSE(CancelMatchingResponse, 0xA103){};

// Push: Nid is a NotificationId; what MsgId means depends on it (for ResourceFileUpdated, a mask
// of the changed settings texts).
ZQ_RESPONSE(IdNotificationResponse, 0xF000) {
  std::int16_t Nid = 0;
  std::int64_t MsgId = 0;
  ZQ_FIELDS(Nid, MsgId)
};

// Push: MsgType 0 is a system line of the chat, 1 a notification line; others are ignored.
ZQ_RESPONSE(StringNotificationResponse, 0xF001) {
  std::int16_t MsgType = 0;
  String240 Msg;
  ZQ_FIELDS(MsgType, Msg)
};

}  // namespace Zuqg::Protocol::Api
