#pragma once

// The API family's shared declarations: its name for the message macros, its limited strings,
// result codes and constants. Messages live in the family headers beside this one.

#include <cstdint>

#include "comm/string_n.h"
#include "protocol/message.h"
#include "protocol/operations.h"
#include "protocol/responses.h"
#include "protocol/wire.h"

namespace Zuqg::Protocol::Api {

struct Family {
  static constexpr FixedString kNamespace{"Zuqg.Protocol.Api"};
};

using ByteArrayHelper = ::Zuqg::Protocol::ByteArrayHelper;
using ::Zuqg::Protocol::NoErrorResponse;
using GeneralResponse = GeneralResponseOf<Family>;

// Display names, owner names, avatar names.
using String24 = ::Zuqg::Protocol::LimitedStringOf<24, Family>;
// Chat texts, group-chat names, string notifications.
using String240 = ::Zuqg::Protocol::LimitedStringOf<240, Family>;
// The remark of an action record.
using String300 = ::Zuqg::Protocol::LimitedStringOf<300, Family>;
// The meeting-room place.
using String100 = ::Zuqg::Protocol::LimitedStringOf<100, Family>;

// The result codes that servers put in the 16-bit result status.
struct ResultStatus : ::Zuqg::Protocol::CommonResultStatus {
  static constexpr std::int16_t NoRoom = 401;
  static constexpr std::int16_t APIVersionUnmatched = 501;
  static constexpr std::int16_t AuthorizationFailure = 503;
  static constexpr std::int16_t RegionLanguageUnmatched = 901;
  static constexpr std::int16_t StillLogin = 903;
  static constexpr std::int16_t ConnectionRefused = 909;
  static constexpr std::int16_t Ban = 999;
  static constexpr std::int16_t UnexpectedError = 1000;
  static constexpr std::int16_t InternalServerError = 1001;
  static constexpr std::int16_t NotEnoughPrerequisite = 1007;
  static constexpr std::int16_t NoFreeArea = 2001;
  static constexpr std::int16_t MbNotFound = 2002;
  static constexpr std::int16_t FriendFull = 2100;
  static constexpr std::int16_t NoSpace = 2200;
  static constexpr std::int16_t CouldNotInvite = 2201;
  static constexpr std::int16_t NgWord = 2300;
  static constexpr std::int16_t ChatClosed = 2301;
  static constexpr std::int16_t ChatTimeLimited = 2302;
  static constexpr std::int16_t NoQuiz = 2400;
};

// States of the API server (declared; the client does not read them).
struct ServerState {
  static constexpr std::int32_t Login = 0;
  static constexpr std::int32_t Running = 1;
  static constexpr std::int32_t WaitingResponse = 2;
  static constexpr std::int32_t WaitingMatchingResponse = 3;
};

struct ServerConfig {
  // The ApiVersion that the login sequence sends.
  static constexpr std::int16_t APIVersion = 1;
};

}  // namespace Zuqg::Protocol::Api
