#pragma once

// An IP address and port, IPv4 or IPv6, as the socket layer uses it.

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Zuq::Comm {

class IPEndPoint {
 public:
  // From an address literal ("127.0.0.1", "::1") and a port; nullopt for anything else.
  static std::optional<IPEndPoint> Parse(std::string_view address, std::uint16_t port);
  // From a socket address of family AF_INET or AF_INET6; nullopt for any other.
  static std::optional<IPEndPoint> FromSockAddr(const sockaddr* address, socklen_t length);

  int Family() const { return storage_.ss_family; }
  std::uint16_t Port() const;
  const sockaddr* SockAddr() const { return reinterpret_cast<const sockaddr*>(&storage_); }
  socklen_t Length() const { return length_; }
  // The same address with another port.
  IPEndPoint WithPort(std::uint16_t port) const;
  // The same end point as an IPv6 address: an IPv4 one becomes its mapped form ::ffff:a.b.c.d.
  IPEndPoint AsV6() const;
  // The address alone: "127.0.0.1", "::1".
  std::string Address() const;
  // "127.0.0.1:80", "[::1]:80".
  std::string ToString() const;

 private:
  IPEndPoint() = default;
  sockaddr_storage storage_{};
  socklen_t length_ = 0;
};

// An IP address alone, IPv4 or IPv6: what a connection is made to by its text form.
class IPAddress {
 public:
  // From an address literal ("127.0.0.1", "::1"); nullopt for anything else.
  static std::optional<IPAddress> Parse(std::string_view text);

  int Family() const { return endPoint_.Family(); }
  // "127.0.0.1", "::1".
  std::string ToString() const { return endPoint_.Address(); }

 private:
  explicit IPAddress(IPEndPoint endPoint) : endPoint_(std::move(endPoint)) {}
  IPEndPoint endPoint_;  // the address with port 0
};

}  // namespace Zuq::Comm
