/*
 * Builds and reads socket addresses of both IP families inside one `sockaddr_storage`, whose
 * family field decides which layout the other methods use. The factories set either AF_INET or
 * AF_INET6 together with the matching length, and the default constructor is private, so the
 * methods treat whatever is not AF_INET as IPv6. Ports stay in network byte order in the storage
 * and are converted on the way in and out.
 */
#include "comm/ip_end_point.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace Zuq::Comm {

std::optional<IPEndPoint> IPEndPoint::Parse(std::string_view address, std::uint16_t port) {
  // `inet_pton` needs a terminated string, which a `string_view` does not promise.
  std::string text(address);
  IPEndPoint made;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&made.storage_);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&made.storage_);
  if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    made.length_ = sizeof(sockaddr_in);
    return made;
  }
  // Both layouts share this storage, and the IPv4 address lies over the IPv6 flow information, so
  // it is cleared before the second try.
  made.storage_ = {};
  if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    made.length_ = sizeof(sockaddr_in6);
    return made;
  }
  return std::nullopt;
}

std::optional<IPAddress> IPAddress::Parse(std::string_view text) {
  // The port plays no part in an `IPAddress`, so 0 fills the field.
  std::optional<IPEndPoint> endPoint = IPEndPoint::Parse(text, 0);
  if (!endPoint) return std::nullopt;
  return IPAddress(*endPoint);
}

std::optional<IPEndPoint> IPEndPoint::FromSockAddr(const sockaddr* address, socklen_t length) {
  if (address == nullptr) return std::nullopt;
  socklen_t needed = address->sa_family == AF_INET    ? sizeof(sockaddr_in)
                     : address->sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                                                      : 0;
  // `length` is a minimum: a caller may pass the size of a whole `sockaddr_storage`, and the copy
  // still takes just the bytes of the family's own structure.
  if (needed == 0 || length < needed) return std::nullopt;
  IPEndPoint made;
  std::memcpy(&made.storage_, address, needed);
  made.length_ = needed;
  return made;
}

std::uint16_t IPEndPoint::Port() const {
  if (Family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_port);
  return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_port);
}

IPEndPoint IPEndPoint::WithPort(std::uint16_t port) const {
  IPEndPoint changed = *this;
  if (Family() == AF_INET) {
    reinterpret_cast<sockaddr_in*>(&changed.storage_)->sin_port = htons(port);
  } else {
    reinterpret_cast<sockaddr_in6*>(&changed.storage_)->sin6_port = htons(port);
  }
  return changed;
}

IPEndPoint IPEndPoint::AsV6() const {
  if (Family() != AF_INET) return *this;
  const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage_);
  IPEndPoint mapped;
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&mapped.storage_);
  v6->sin6_family = AF_INET6;
  // Both fields are in network byte order, so the port is copied without conversion.
  v6->sin6_port = v4->sin_port;
  v6->sin6_addr.s6_addr[10] = 0xFF;
  v6->sin6_addr.s6_addr[11] = 0xFF;
  std::memcpy(&v6->sin6_addr.s6_addr[12], &v4->sin_addr, 4);
  mapped.length_ = sizeof(sockaddr_in6);
  return mapped;
}

std::string IPEndPoint::Address() const {
  char text[INET6_ADDRSTRLEN] = {};
  const void* address =
      Family() == AF_INET
          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr)
          : &reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr;
  inet_ntop(Family(), address, text, sizeof text);
  return text;
}

// The brackets keep the colons of an IPv6 address apart from the one before the port.
std::string IPEndPoint::ToString() const {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "[" + std::string.
  const bool v6 = Family() != AF_INET;
  std::string text;
  if (v6) text += '[';
  text += Address();
  text += v6 ? "]:" : ":";
  text += std::to_string(Port());
  return text;
}

}  // namespace Zuq::Comm
