#pragma once

// Flags of the user record and the conversion of the older avatar record into the current one.
// The flags are the sender's own claim: show them, never grant a right on them.

#include "protocol/api/records.h"

namespace Util::BasicInformationExtensions {

bool IsAdministrator(const Zuqg::Protocol::Api::BasicInformation2& record);
bool IsGuest(const Zuqg::Protocol::Api::BasicInformation2& record);

// The current record built from the older one, for a server that has only that: the body width
// is the middle (128) and there are no accessories.
Zuqg::Protocol::Api::BasicInformation2 ToBasicInformation2(
    const Zuqg::Protocol::Api::BasicInformation& old);

}  // namespace Util::BasicInformationExtensions
