#pragma once

// Bytes relayed between clients (one client-to-client message with its kind byte per Bs),
// meeting rooms and the area's master bot, and leaving the real-time room.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"

namespace Zuqg::Protocol::Api {

// Push: bytes from another user, Uid the sender. The sender is another player: decode Bs as
// untrusted input.
ZQ_RESPONSE(ClientBytesResponse, 0x0100) {
  std::int64_t Uid = 0;
  std::vector<std::uint8_t> Bs;
  ZQ_FIELDS(Uid, Bs)
};

ZQ_REQUEST(ClientBytesToOneClientRequest, 0x0101) {
  std::int64_t Uid = 0;
  std::vector<std::uint8_t> Bs;
  ZQ_FIELDS(Uid, Bs)
};
ZQ_RESPONSE(ClientBytesToOneClientResponse, 0x0101){};

ZQ_REQUEST(ClientBytesToAnyClientsRequest, 0x0102) {
  std::vector<std::int64_t> Uids;
  std::vector<std::uint8_t> Bs;
  ZQ_FIELDS(Uids, Bs)
};
ZQ_RESPONSE(ClientBytesToAnyClientsResponse, 0x0102){};

ZQ_REQUEST(CreateMeetingRoomRequest, 0x0103){};
// The name of the room the server created.
ZQ_RESPONSE(CreateMeetingRoomResponse, 0x0103) {
  String100 Place;
  ZQ_FIELDS(Place)
};
ZQ_ERROR_RESPONSE(CreateMeetingRoomErrorResponse, 0x0103);

ZQ_REQUEST(EnterMeetingRoomRequest, 0x0104) {
  String100 Place;
  ZQ_FIELDS(Place)
};
ZQ_RESPONSE(EnterMeetingRoomResponse, 0x0104){};
ZQ_ERROR_RESPONSE(EnterMeetingRoomErrorResponse, 0x0104);

ZQ_REQUEST(LeaveMeetingRoomRequest, 0x0105) {
  String100 Place;
  ZQ_FIELDS(Place)
};
ZQ_RESPONSE(LeaveMeetingRoomResponse, 0x0105){};
ZQ_ERROR_RESPONSE(LeaveMeetingRoomErrorResponse, 0x0105);

ZQ_REQUEST(ClientBytesToMeetingRoomRequest, 0x0106) {
  String100 Place;
  std::vector<std::uint8_t> Bs;
  ZQ_FIELDS(Place, Bs)
};
ZQ_RESPONSE(ClientBytesToMeetingRoomResponse, 0x0106){};

// Push: bytes sent to a meeting room; the place comes before the sender.
ZQ_RESPONSE(ClientBytesFromMeetingRoomResponse, 0x0107) {
  String100 Place;
  std::int64_t Uid = 0;
  std::vector<std::uint8_t> Bs;
  ZQ_FIELDS(Place, Uid, Bs)
};

ZQ_REQUEST(GetMeetingRoomMembersRequest, 0x0108) {
  String100 Place;
  ZQ_FIELDS(Place)
};
ZQ_RESPONSE(GetMeetingRoomMembersResponse, 0x0108) {
  std::vector<std::int64_t> Uids;
  ZQ_FIELDS(Uids)
};
ZQ_ERROR_RESPONSE(GetMeetingRoomMembersErrorResponse, 0x0108);

ZQ_REQUEST(BytesToMbRequest, 0xB000) {
  std::vector<std::uint8_t> Bs;
  ZQ_FIELDS(Bs)
};
ZQ_RESPONSE(BytesToMbResponse, 0xB000){};
ZQ_ERROR_RESPONSE(BytesToMbErrorResponse, 0xB000);

// Push: bytes from the master bot (no sender id).
ZQ_RESPONSE(BytesFromMbResponse, 0xB001) {
  std::vector<std::uint8_t> Bs;
  ZQ_FIELDS(Bs)
};

// Leaves the room entered on the real-time server.
ZQ_REQUEST(LeaveBattleRequest, 0xB002){};
ZQ_RESPONSE(LeaveBattleResponse, 0xB002){};
ZQ_ERROR_RESPONSE(LeaveBattleErrorResponse, 0xB002);

}  // namespace Zuqg::Protocol::Api
