#pragma once

// Chat: nearby, party, direct and group-chat lines, their pushes, and the report of a received
// line. Lines are plain text of at most 240 UTF-16 units; ClientTime is the sender's clock in
// 100-nanosecond ticks since 0001-01-01 00:00 UTC, carried back unchanged.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"
#include "protocol/api/records.h"

namespace Zuqg::Protocol::Api {

// The channel of a line: a u8 in Target, an i16 in ChatType. A Target above direct is not shown.
enum class ChatTargetType : std::int32_t {
  system = 0,
  local = 1,
  party = 2,
  direct = 3,
};

// The kind of a line (the u8 MessageType fields).
enum class ChatMessageType : std::int32_t {
  freeText = 0,
  fixedText = 1,
  inTextStamp = 2,
  emotion = 3,
  stamp = 4,
};

ZQ_REQUEST(LocalChatRequest, 0x7000) {
  String240 Message;
  ZQ_FIELDS(Message)
};
ZQ_RESPONSE(LocalChatResponse, 0x7000){};

ZQ_REQUEST(DirectChatRequest, 0x7001) {
  std::int64_t To = 0;
  String240 Message;
  ZQ_FIELDS(To, Message)
};
ZQ_RESPONSE(DirectChatResponse, 0x7001){};

// Push of the plain chat requests: the kind comes after the text.
ZQ_RESPONSE(ReceiveChatMessageResponse, 0x7002) {
  std::int64_t From = 0;
  String240 Message;
  std::uint8_t MessageType = 0;
  ZQ_FIELDS(From, Message, MessageType)
};

ZQ_REQUEST(MultiDirectChatRequest, 0x7003) {
  std::vector<std::int64_t> To;
  String240 Message;
  ZQ_FIELDS(To, Message)
};
ZQ_RESPONSE(MultiDirectChatResponse, 0x7003){};

ZQ_REQUEST(LocalChatWithTypeRequest, 0x7004) {
  std::int64_t ClientTime = 0;
  std::uint8_t MessageType = 0;
  String240 Message;
  ZQ_FIELDS(ClientTime, MessageType, Message)
};
ZQ_RESPONSE(LocalChatWithTypeResponse, 0x7004){};

ZQ_REQUEST(PartyChatWithTypeRequest, 0x7005) {
  std::int64_t ClientTime = 0;
  std::uint8_t MessageType = 0;
  String240 Message;
  ZQ_FIELDS(ClientTime, MessageType, Message)
};
ZQ_RESPONSE(PartyChatWithTypeResponse, 0x7005){};

// The receiver comes after the kind here, unlike DirectChatRequest.
ZQ_REQUEST(DirectChatWithTypeRequest, 0x7006) {
  std::int64_t ClientTime = 0;
  std::uint8_t MessageType = 0;
  std::int64_t To = 0;
  String240 Message;
  ZQ_FIELDS(ClientTime, MessageType, To, Message)
};
ZQ_RESPONSE(DirectChatWithTypeResponse, 0x7006){};

// Push of the typed chat requests: Target is a ChatTargetType.
ZQ_RESPONSE(ReceiveChatMessageWithTypeResponse, 0x7007) {
  std::uint8_t Target = 0;
  std::int64_t ClientTime = 0;
  std::uint8_t MessageType = 0;
  std::int64_t From = 0;
  String240 Message;
  ZQ_FIELDS(Target, ClientTime, MessageType, From, Message)
};

ZQ_REQUEST(GetGroupChatListRequest, 0x7008){};
ZQ_RESPONSE(GetGroupChatListResponse, 0x7008) {
  std::vector<GroupChatInfo> InfoList;
  ZQ_FIELDS(InfoList)
};
ZQ_ERROR_RESPONSE(GetGroupChatListErrorResponse, 0x7008);

// Push: the group chats the user can see, after a change.
ZQ_RESPONSE(GroupChatListChangedNotificationResponse, 0x7009) {
  std::vector<GroupChatInfo> InfoList;
  ZQ_FIELDS(InfoList)
};

ZQ_REQUEST(JoinGroupChatRequest, 0x700A) {
  std::int64_t GroupChatId = 0;
  ZQ_FIELDS(GroupChatId)
};
ZQ_RESPONSE(JoinGroupChatResponse, 0x700A){};

ZQ_REQUEST(LeaveGroupChatRequest, 0x700B) {
  std::int64_t GroupChatId = 0;
  ZQ_FIELDS(GroupChatId)
};
ZQ_RESPONSE(LeaveGroupChatResponse, 0x700B){};

ZQ_REQUEST(SendGroupChatRequest, 0x700C) {
  std::int64_t GroupChatId = 0;
  std::int64_t ClientTime = 0;
  std::uint8_t MessageType = 0;
  String240 Message;
  ZQ_FIELDS(GroupChatId, ClientTime, MessageType, Message)
};
ZQ_RESPONSE(SendGroupChatResponse, 0x700C){};

// Push: a group-chat line; From 0 is a line of the group chat itself.
ZQ_RESPONSE(GroupChatMessageResponse, 0x700D) {
  std::int64_t GroupChatId = 0;
  std::int64_t ClientTime = 0;
  std::uint8_t MessageType = 0;
  std::int64_t From = 0;
  String240 Message;
  ZQ_FIELDS(GroupChatId, ClientTime, MessageType, From, Message)
};

// A report of a received line: ChatType is its channel as a ChatTargetType, TargetUid its sender,
// ClientTime the sender's clock from the push.
ZQ_REQUEST(ReportSuspiciousChatRequest, 0x1005) {
  std::int16_t ChatType = 0;
  std::int64_t TargetUid = 0;
  std::int64_t ClientTime = 0;
  std::uint8_t MessageType = 0;
  String240 Message;
  ZQ_FIELDS(ChatType, TargetUid, ClientTime, MessageType, Message)
};
ZQ_RESPONSE(ReportSuspiciousChatResponse, 0x1005){};

}  // namespace Zuqg::Protocol::Api
