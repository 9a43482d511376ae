#include "client/util/client_future.h"

#include <stdexcept>

namespace ZuqgNetworkClient::util {

void ClientFuture::Reset() {
  throw std::logic_error("a client future cannot be reset");
}

}  // namespace ZuqgNetworkClient::util
