/*
 * Makes a new response on every call; the named results become shared through the static instances
 * in the header's templates.
 */
#include "foundation/constants/client_response.h"

namespace Util {

ClientResponse::Response ClientResponse::IssueClientResponse(CmdId cmdId,
                                                             std::int16_t resultStatus) {
  return std::make_shared<Zuqg::Protocol::Client::GenericResponse>(
      PackageId, static_cast<std::int16_t>(cmdId), resultStatus, 0);
}

}  // namespace Util
