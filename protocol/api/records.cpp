#include "protocol/api/records.h"

namespace Zuqg::Protocol::Api {

std::string EndPoint::DottedAddress() const {
  if (Address.size() < 4) return {};
  return std::to_string(Address[0]) + "." + std::to_string(Address[1]) + "." +
         std::to_string(Address[2]) + "." + std::to_string(Address[3]);
}

}  // namespace Zuqg::Protocol::Api
