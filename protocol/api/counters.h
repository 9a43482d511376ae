#pragma once

// Counter notification groups: a shared running total that members raise and are told about.

#include <cstdint>

#include "protocol/api/family.h"

namespace Zuqg::Protocol::Api {

ZQ_REQUEST(EnterHalonsferNotificationGroupRequest, 0x7400){};
ZQ_RESPONSE(EnterHalonsferNotificationGroupResponse, 0x7400) {
  std::int64_t Total = 0;
  std::int32_t Level = 0;
  ZQ_FIELDS(Total, Level)
};
ZQ_ERROR_RESPONSE(EnterHalonsferNotificationGroupErrorResponse, 0x7400);

ZQ_REQUEST(LeaveHalonsferNotificationGroupRequest, 0x7401){};
ZQ_RESPONSE(LeaveHalonsferNotificationGroupResponse, 0x7401){};

// Push: the counter after a change.
ZQ_RESPONSE(HalonsferCountNotificationResponse, 0x7402) {
  std::int64_t Total = 0;
  std::int32_t Level = 0;
  ZQ_FIELDS(Total, Level)
};

ZQ_REQUEST(GetHalonsferCountRequest, 0x7403){};
ZQ_RESPONSE(GetHalonsferCountResponse, 0x7403) {
  std::int64_t Total = 0;
  std::int32_t Level = 0;
  ZQ_FIELDS(Total, Level)
};
ZQ_ERROR_RESPONSE(GetHalonsferCountErrorResponse, 0x7403);

ZQ_REQUEST(CountUpHalonsferRequest, 0x7404) {
  std::int32_t Count = 0;
  ZQ_FIELDS(Count)
};
// The counter after the count.
ZQ_RESPONSE(CountUpHalonsferResponse, 0x7404) {
  std::int64_t Total = 0;
  std::int32_t Level = 0;
  ZQ_FIELDS(Total, Level)
};
ZQ_ERROR_RESPONSE(CountUpHalonsferErrorResponse, 0x7404);

}  // namespace Zuqg::Protocol::Api
