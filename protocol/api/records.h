#pragma once

// The records that travel inside login and API messages: plain values whose byte form is their
// fields in order, with no count or tag around them.

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/api/family.h"
#include "protocol/wire.h"

namespace Zuqg::Protocol::Api {

// Bits of BasicInformation2::OnlineStatus that scene code tests. They are the sender's own
// claim and say nothing about rights: show them, never grant anything on them.
struct OnlineStatusBits {
  static constexpr std::uint8_t Administrator = 0x02;
  static constexpr std::uint8_t Guest = 0x04;
};

// The avatar's appearance (17 bytes and the name's UTF-8 bytes).
struct BasicInformation2 {
  std::uint8_t Race = 0;
  String24 DisplayName;
  std::uint8_t OnlineStatus = 0;
  std::uint8_t Physique = 0;
  std::uint8_t FaceIndex = 0;
  std::int16_t UpperAttireIndex = 0;
  std::int16_t LowerAttireIndex = 0;
  std::uint8_t BaseColorIndex = 0;
  std::uint8_t UpperAttireColorIndex = 0;
  std::uint8_t LowerAttireColorIndex = 0;
  std::uint8_t LogoIndex = 0;
  std::int16_t Accessory1Index = 0;
  std::int16_t Accessory2Index = 0;
  ZQ_RECORD(BasicInformation2, Race, DisplayName, OnlineStatus, Physique, FaceIndex,
            UpperAttireIndex, LowerAttireIndex, BaseColorIndex, UpperAttireColorIndex,
            LowerAttireColorIndex, LogoIndex, Accessory1Index, Accessory2Index)
};

// One equipment slot (7 bytes).
struct UserDataEquip {
  std::int16_t Id = 0;
  std::uint8_t Color1 = 0;
  std::uint8_t Color2 = 0;
  std::uint8_t Color3 = 0;
  std::uint8_t Color4 = 0;
  std::uint8_t Value = 0;
  ZQ_RECORD(UserDataEquip, Id, Color1, Color2, Color3, Color4, Value)
};

// The equipment part of BasicInformation (50 bytes).
struct EquipmentInformation {
  UserDataEquip Hat;
  UserDataEquip Upper;
  UserDataEquip Lower;
  UserDataEquip Forearm;
  UserDataEquip Shoes;
  UserDataEquip Accessory;
  std::int32_t Charm = 0;
  std::int32_t Material = 0;
  ZQ_RECORD(EquipmentInformation, Hat, Upper, Lower, Forearm, Shoes, Accessory, Charm, Material)
};

// The older form of the appearance (66 bytes and the name's UTF-8 bytes).
struct BasicInformation {
  std::uint8_t RaceID = 0;
  String24 DisplayName;
  std::uint8_t OnlineStatus = 0;
  std::uint8_t Physique = 0;
  // These field names keep the record's own spelling (and Hair_color, Pupil_color below).
  // NOLINTBEGIN(readability-identifier-naming)
  std::uint8_t Skin_color1 = 0;
  std::uint8_t Skin_color2 = 0;
  std::uint8_t Skin_color3 = 0;
  std::uint8_t Skin_color4 = 0;
  // NOLINTEND(readability-identifier-naming)
  std::uint8_t Voice = 0;
  std::uint8_t Head = 0;
  std::uint8_t Eye = 0;
  std::uint8_t Ear = 0;
  std::uint8_t Nose = 0;
  std::uint8_t Mouth = 0;
  // NOLINTBEGIN(readability-identifier-naming)
  std::uint8_t Hair_color = 0;
  std::uint8_t Pupil_color = 0;
  // NOLINTEND(readability-identifier-naming)
  EquipmentInformation Equipment;
  ZQ_RECORD(BasicInformation, RaceID, DisplayName, OnlineStatus, Physique, Skin_color1, Skin_color2,
            Skin_color3, Skin_color4, Voice, Head, Eye, Ear, Nose, Mouth, Hair_color, Pupil_color,
            Equipment)
};

// The profile card (37 bytes); the owned badges travel beside it as a 32-bit mask.
struct ProfileCard {
  std::uint8_t Race = 0;
  std::uint8_t Pose = 0;
  std::int64_t LeftBack = 0;
  std::int64_t RightBack = 0;
  std::int16_t AnotherName1 = 0;
  std::int16_t AnotherName2 = 0;
  std::uint8_t Badge1 = 0;
  std::uint8_t Badge2 = 0;
  std::uint8_t Badge3 = 0;
  std::uint8_t Stance1 = 0;
  std::uint8_t Stance2 = 0;
  std::uint8_t Stance3 = 0;
  std::uint8_t FavChara1 = 0;
  std::uint8_t FavChara2 = 0;
  std::uint8_t FavChara3 = 0;
  std::uint8_t FavGame1 = 0;
  std::uint8_t FavGame2 = 0;
  std::uint8_t FavGame3 = 0;
  std::uint8_t FavStory1 = 0;
  std::uint8_t FavStory2 = 0;
  std::uint8_t FavStory3 = 0;
  ZQ_RECORD(ProfileCard, Race, Pose, LeftBack, RightBack, AnotherName1, AnotherName2, Badge1,
            Badge2, Badge3, Stance1, Stance2, Stance3, FavChara1, FavChara2, FavChara3, FavGame1,
            FavGame2, FavGame3, FavStory1, FavStory2, FavStory3)
};

// A server address (8 bytes): IPv4 bytes, first byte the first number of the dotted form.
struct EndPoint {
  std::vector<std::uint8_t> Address;
  std::int32_t Port = 0;
  ZQ_RECORD(EndPoint, Wire::Fixed<4>(Address), Port)

  // "10.0.0.7"; empty when the address does not hold four bytes.
  std::string DottedAddress() const;
};

// An area with its seats (12 bytes).
struct AreaInfo {
  std::int32_t AreaId = 0;
  std::int32_t EmptySeats = 0;
  std::int32_t MaxSeats = 0;
  ZQ_RECORD(AreaInfo, AreaId, EmptySeats, MaxSeats)
};

// An area with its master-bot flags (14 bytes).
struct AreaWithMasterBotInfo {
  std::int32_t AreaId = 0;
  std::int32_t EmptySeats = 0;
  std::int32_t MaxSeats = 0;
  bool ExistsMasterBot = false;
  bool IsFreeMasterBot = false;
  ZQ_RECORD(AreaWithMasterBotInfo, AreaId, EmptySeats, MaxSeats, ExistsMasterBot, IsFreeMasterBot)
};

// The seats of one screen of a fixed-seat venue (16 bytes). AreaType is an AreaTypeEnum value.
// Seats: bit k set means seat number k + 1 is taken.
struct FixedSeatVenueStatus {
  std::int16_t AreaType = 0;
  std::int32_t AreaId = 0;
  std::uint8_t Venue = 0;
  std::uint8_t Screen = 0;
  std::int64_t Seats = 0;
  ZQ_RECORD(FixedSeatVenueStatus, AreaType, AreaId, Venue, Screen, Seats)
};

// A group chat (9 bytes and the name's bytes).
struct GroupChatInfo {
  std::int64_t GroupChatId = 0;
  String240 GroupName;
  ZQ_RECORD(GroupChatInfo, GroupChatId, GroupName)
};

// A party search hit (14 bytes and the name's bytes).
struct SearchParty {
  std::int64_t OwnerUid = 0;
  String24 OwnerName;
  std::uint8_t RaceID = 0;
  std::uint8_t MaxMember = 0;
  std::uint8_t MemberCount = 0;
  std::uint8_t Purpose = 0;
  std::uint8_t Policy = 0;
  ZQ_RECORD(SearchParty, OwnerUid, OwnerName, RaceID, MaxMember, MemberCount, Purpose, Policy)
};

// A followee or follower (10 bytes and the name's bytes).
struct FollowingInfo {
  std::int64_t Uid = 0;
  String24 DisplayName;
  bool IsMutuals = false;
  ZQ_RECORD(FollowingInfo, Uid, DisplayName, IsMutuals)
};

// A user search hit (9 bytes and the name's bytes).
struct SearchUserInformation {
  std::int64_t Cid = 0;
  String24 AvatarName;
  ZQ_RECORD(SearchUserInformation, Cid, AvatarName)
};

// One stored answer of a quiz or vote (15 bytes).
struct QuizAnswer {
  std::int64_t Qcid = 0;
  std::int32_t QNum = 0;
  std::uint8_t MyAnswer = 0;
  std::uint8_t Collect = 0;
  std::uint8_t Result = 0;
  ZQ_RECORD(QuizAnswer, Qcid, QNum, MyAnswer, Collect, Result)
};

// One gift item (16 bytes).
struct GiftItem {
  std::int64_t Sender = 0;
  std::uint8_t ItemCategory = 0;
  std::int16_t ItemType = 0;
  std::uint8_t ItemValue = 0;
  std::int32_t ItemCount = 0;
  ZQ_RECORD(GiftItem, Sender, ItemCategory, ItemType, ItemValue, ItemCount)
};

// One received gift (24 bytes and the item list).
struct ReceivedGiftItem {
  std::int64_t SenderOwner = 0;
  std::int64_t Date = 0;
  std::int64_t TransactionId = 0;
  std::vector<GiftItem> Items;
  ZQ_RECORD(ReceivedGiftItem, SenderOwner, Date, TransactionId, Items)
};

// One entry of the gift history (24 bytes).
struct GiftHistory {
  std::int64_t SenderOrReceiverId = 0;
  std::int64_t Date = 0;
  std::int64_t TransactionId = 0;
  ZQ_RECORD(GiftHistory, SenderOrReceiverId, Date, TransactionId)
};

using ByteListHelper = ListHelper<std::uint8_t>;
using LongListHelper = ListHelper<std::int64_t>;
using QuizAnswerListHelper = ListHelper<QuizAnswer>;
using GiftHistoryListHelper = ListHelper<GiftHistory>;
using GiftItemListHelper = ListHelper<GiftItem>;
using AreaWithMasterBotInfoListHelper = ListHelper<AreaWithMasterBotInfo>;
using FixedSeatVenueStatusListHelper = ListHelper<FixedSeatVenueStatus>;
using GroupChatInfoListHelper = ListHelper<GroupChatInfo>;
using AreaInfoListHelper = ListHelper<AreaInfo>;
using SearchPartyListHelper = ListHelper<SearchParty>;
using FollowingInfoListHelper = ListHelper<FollowingInfo>;
using SearchUserInformationListHelper = ListHelper<SearchUserInformation>;
using ReceivedGiftItemListHelper = ListHelper<ReceivedGiftItem>;

}  // namespace Zuqg::Protocol::Api
