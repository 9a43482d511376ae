#pragma once

// Gifts and item boxes: send a gift, read the histories and the item boxes, pick gifts up.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"
#include "protocol/api/records.h"

namespace Zuqg::Protocol::Api {

// ItemValue is 32 bits here and 8 bits in the GiftItem record; each keeps its own width. Sender
// names the giver in the body: the server must check it against the session.
ZQ_REQUEST(SendGiftRequest, 0xE200) {
  std::int64_t Sender = 0;
  std::uint8_t ItemCategory = 0;
  std::int16_t ItemType = 0;
  std::int32_t ItemValue = 0;
  std::int32_t ItemCount = 0;
  ZQ_FIELDS(Sender, ItemCategory, ItemType, ItemValue, ItemCount)
};
ZQ_RESPONSE(SendGiftResponse, 0xE200){};

ZQ_REQUEST(GetGiftTransmissionHistoryRequest, 0xE201){};
ZQ_RESPONSE(GetGiftTransmissionHistoryResponse, 0xE201) {
  std::vector<GiftHistory> Histories;
  ZQ_FIELDS(Histories)
};
ZQ_ERROR_RESPONSE(GetGiftTransmissionHistoryErrorResponse, 0xE201);

ZQ_REQUEST(GetGiftReceptionHistoryRequest, 0xE202){};
ZQ_RESPONSE(GetGiftReceptionHistoryResponse, 0xE202) {
  std::vector<GiftHistory> Histories;
  ZQ_FIELDS(Histories)
};
ZQ_ERROR_RESPONSE(GetGiftReceptionHistoryErrorResponse, 0xE202);

ZQ_REQUEST(GetItemBoxStatusRequest, 0xE203){};
// The gifts from users and from the system waiting in the item boxes.
ZQ_RESPONSE(GetItemBoxStatusResponse, 0xE203) {
  std::uint8_t NumOfGift = 0;
  std::uint8_t NumOfSystemGift = 0;
  ZQ_FIELDS(NumOfGift, NumOfSystemGift)
};
ZQ_ERROR_RESPONSE(GetItemBoxStatusErrorResponse, 0xE203);

ZQ_REQUEST(PickUpUserGiftRequest, 0xE204) {
  std::vector<std::int64_t> TransactionIds;
  ZQ_FIELDS(TransactionIds)
};
ZQ_RESPONSE(PickUpUserGiftResponse, 0xE204) {
  std::vector<ReceivedGiftItem> Items;
  ZQ_FIELDS(Items)
};
ZQ_ERROR_RESPONSE(PickUpUserGiftErrorResponse, 0xE204);

ZQ_REQUEST(PickUpSystemGiftRequest, 0xE205) {
  std::vector<std::int64_t> TransactionIds;
  ZQ_FIELDS(TransactionIds)
};
ZQ_RESPONSE(PickUpSystemGiftResponse, 0xE205) {
  std::vector<ReceivedGiftItem> Items;
  ZQ_FIELDS(Items)
};
ZQ_ERROR_RESPONSE(PickUpSystemGiftErrorResponse, 0xE205);

ZQ_REQUEST(GetUserItemBoxDetailRequest, 0xE206) {
  std::uint8_t Page = 0;
  ZQ_FIELDS(Page)
};
// The page asked for comes back before its items.
ZQ_RESPONSE(GetUserItemBoxDetailResponse, 0xE206) {
  std::uint8_t Page = 0;
  std::vector<ReceivedGiftItem> Items;
  ZQ_FIELDS(Page, Items)
};
ZQ_ERROR_RESPONSE(GetUserItemBoxDetailErrorResponse, 0xE206);

ZQ_REQUEST(GetSystemItemBoxDetailRequest, 0xE207) {
  std::uint8_t Page = 0;
  ZQ_FIELDS(Page)
};
ZQ_RESPONSE(GetSystemItemBoxDetailResponse, 0xE207) {
  std::uint8_t Page = 0;
  std::vector<ReceivedGiftItem> Items;
  ZQ_FIELDS(Page, Items)
};
ZQ_ERROR_RESPONSE(GetSystemItemBoxDetailErrorResponse, 0xE207);

// Push: a gift has arrived in an item box.
ZQ_RESPONSE(GiftReceivedResponse, 0xE208){};

}  // namespace Zuqg::Protocol::Api
