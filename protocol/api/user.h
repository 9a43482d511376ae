#pragma once

// User information: the appearance records, the profile card and badges, user search, action
// records and the deletion of the user's data.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"
#include "protocol/api/records.h"

namespace Zuqg::Protocol::Api {

// What an action record reports (the i32 ActionId).
enum class ActionIdEnum : std::int32_t {
  Login = 0,
  EnterEntrance = 1,
  EnterVillage = 2,
  EnterArenaA = 3,
  EnterArenaB = 4,
  TapSignage = 10,
  ChangeAvatar = 11,
  ChangeEquipment = 12,
  ChangeServer = 20,
  ChangeWorld = 21,
};

ZQ_REQUEST(UpdateMyBasicInformationRequest, 0x1000) {
  BasicInformation Info;
  ZQ_FIELDS(Info)
};
ZQ_RESPONSE(UpdateMyBasicInformationResponse, 0x1000){};

ZQ_REQUEST(GetUserBasicInformationRequest, 0x1001) {
  std::int64_t Uid = 0;
  ZQ_FIELDS(Uid)
};
ZQ_RESPONSE(GetUserBasicInformationResponse, 0x1001) {
  BasicInformation Info;
  ZQ_FIELDS(Info)
};
ZQ_ERROR_RESPONSE(GetUserBasicInformationErrorResponse, 0x1001);

ZQ_REQUEST(SearchUsersRequest, 0x1002){};
ZQ_RESPONSE(SearchUsersResponse, 0x1002) {
  std::vector<SearchUserInformation> Users;
  ZQ_FIELDS(Users)
};
ZQ_ERROR_RESPONSE(SearchUsersErrorResponse, 0x1002);

// One action record. The server must take the user from the session, not from Uid. Remark is a
// small JSON object: build it with a JSON writer, never by pasting user text.
ZQ_REQUEST(RecordActionRequest, 0x1004) {
  std::int64_t Uid = 0;
  std::int32_t ActionId = 0;
  String300 Remark;
  bool EnablesTracking = false;
  ZQ_FIELDS(Uid, ActionId, Remark, EnablesTracking)
};
ZQ_RESPONSE(RecordActionResponse, 0x1004){};

ZQ_REQUEST(UpdateMyBasicInformation2Request, 0x1006) {
  BasicInformation2 Info;
  ZQ_FIELDS(Info)
};
ZQ_RESPONSE(UpdateMyBasicInformation2Response, 0x1006){};

ZQ_REQUEST(GetUserBasicInformation2Request, 0x1007) {
  std::int64_t Uid = 0;
  ZQ_FIELDS(Uid)
};
ZQ_RESPONSE(GetUserBasicInformation2Response, 0x1007) {
  BasicInformation2 Info;
  ZQ_FIELDS(Info)
};
ZQ_ERROR_RESPONSE(GetUserBasicInformation2ErrorResponse, 0x1007);

// The bits of the badges to add to the owned ones.
ZQ_REQUEST(AddMyBadgeRequest, 0x1008) {
  std::int32_t BadgesBitMask = 0;
  ZQ_FIELDS(BadgesBitMask)
};
ZQ_RESPONSE(AddMyBadgeResponse, 0x1008){};

ZQ_REQUEST(UpdateMyProfileCardRequest, 0x1009) {
  ProfileCard Prof;
  ZQ_FIELDS(Prof)
};
ZQ_RESPONSE(UpdateMyProfileCardResponse, 0x1009){};

ZQ_REQUEST(GetProfileCardRequest, 0x100A) {
  std::int64_t Uid = 0;
  ZQ_FIELDS(Uid)
};
// The card and the mask of the badges the user owns.
ZQ_RESPONSE(GetProfileCardResponse, 0x100A) {
  ProfileCard Prof;
  std::int32_t BadgesBitMask = 0;
  ZQ_FIELDS(Prof, BadgesBitMask)
};
ZQ_ERROR_RESPONSE(GetProfileCardErrorResponse, 0x100A);

ZQ_REQUEST(GetProfileCardAndFolloweeRequest, 0x100B) {
  std::int64_t Uid = 0;
  ZQ_FIELDS(Uid)
};
// IsFollowed: the signed-in user already follows this user.
ZQ_RESPONSE(GetProfileCardAndFolloweeResponse, 0x100B) {
  ProfileCard Prof;
  std::int32_t BadgesBitMask = 0;
  bool IsFollowed = false;
  ZQ_FIELDS(Prof, BadgesBitMask, IsFollowed)
};
ZQ_ERROR_RESPONSE(GetProfileCardAndFolloweeErrorResponse, 0x100B);

ZQ_REQUEST(DeleteMyDataRequest, 0x100D){};
ZQ_RESPONSE(DeleteMyDataResponse, 0x100D){};

}  // namespace Zuqg::Protocol::Api
