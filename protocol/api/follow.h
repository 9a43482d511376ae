#pragma once

// Follow lists: one page of the followees or followers with the whole list's counts, and
// following or unfollowing a user. Pages count from 0.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"
#include "protocol/api/records.h"

namespace Zuqg::Protocol::Api {

ZQ_REQUEST(GetFolloweeListRequest, 0xD100) {
  std::int32_t Page = 0;
  ZQ_FIELDS(Page)
};
ZQ_RESPONSE(GetFolloweeListResponse, 0xD100) {
  std::vector<FollowingInfo> FolloweeList;
  std::int64_t Total = 0;
  std::int64_t TotalPage = 0;
  ZQ_FIELDS(FolloweeList, Total, TotalPage)
};
ZQ_ERROR_RESPONSE(GetFolloweeListErrorResponse, 0xD100);

ZQ_REQUEST(GetFollowerListRequest, 0xD101) {
  std::int32_t Page = 0;
  ZQ_FIELDS(Page)
};
ZQ_RESPONSE(GetFollowerListResponse, 0xD101) {
  std::vector<FollowingInfo> FollowerList;
  std::int64_t Total = 0;
  std::int64_t TotalPage = 0;
  ZQ_FIELDS(FollowerList, Total, TotalPage)
};
ZQ_ERROR_RESPONSE(GetFollowerListErrorResponse, 0xD101);

ZQ_REQUEST(FollowUserRequest, 0xD102) {
  std::int64_t TargetUid = 0;
  ZQ_FIELDS(TargetUid)
};
ZQ_RESPONSE(FollowUserResponse, 0xD102){};

ZQ_REQUEST(UnfollowUserRequest, 0xD103) {
  std::int64_t TargetUid = 0;
  ZQ_FIELDS(TargetUid)
};
ZQ_RESPONSE(UnfollowUserResponse, 0xD103){};

}  // namespace Zuqg::Protocol::Api
