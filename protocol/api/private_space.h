#pragma once

// Private spaces: create one, join another user's, leave.

#include <cstdint>

#include "protocol/api/family.h"

namespace Zuqg::Protocol::Api {

ZQ_REQUEST(CreatePrivateSpaceRequest, 0xE500){};
ZQ_RESPONSE(CreatePrivateSpaceResponse, 0xE500){};

ZQ_REQUEST(JoinPrivateSpaceRequest, 0xE501) {
  std::int64_t OwnerUid = 0;
  ZQ_FIELDS(OwnerUid)
};
ZQ_RESPONSE(JoinPrivateSpaceResponse, 0xE501){};

ZQ_REQUEST(ExitFromPrivateSpaceRequest, 0xE502){};
ZQ_RESPONSE(ExitFromPrivateSpaceResponse, 0xE502){};

}  // namespace Zuqg::Protocol::Api
