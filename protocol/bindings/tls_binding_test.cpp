// The bindings over TLS against the development server's TLS login role, connected by host name
// and by address. A program of its own: the certificate store is process-wide and only grows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/cert_store.h"
#include "comm/ip_end_point.h"
#include "devserver/server.h"
#include "protocol/bindings/login_binding.h"
#include "protocol/bindings/testing.h"

namespace Zuqg::Protocol::Bindings {
namespace {

using Testing::Events;
using Zuq::DevServer::PkiOptions;
using Zuq::DevServer::Role;
using Zuq::DevServer::ServerOptions;
using Zuq::DevServer::VenueServer;

ServerOptions TlsLogin(PkiOptions pki = {}) {
  ServerOptions options;
  options.login_tls = true;
  options.pki = std::move(pki);
  return options;
}

// Connects a TLS login binding to the server by host name or by address; gives the first
// callback's event ("connected" or "disconnected") and, once connected, the answer to a login.
std::vector<std::string> ConnectAndLogin(const VenueServer& server, bool byAddress) {
  Events events;
  Login::LoginAPI login;
  login.UseSSL(true);
  const auto port = static_cast<std::int32_t>(server.port(Role::Login));
  auto connected = [&] { events.Add("connected"); };
  auto disconnected = [&] { events.Add("disconnected"); };
  if (byAddress) {
    login.Connect(*Zuq::Comm::IPEndPoint::Parse("127.0.0.1", 0), port, connected, disconnected);
  } else {
    login.Connect("localhost", port, connected, disconnected);
  }
  if (events.WaitFor(1).back() != "connected") return events.WaitFor(1);
  login.Login(
      std::vector<std::uint8_t>(16, 1), std::vector<std::uint8_t>(16, 2), 7, Login::String2("jp"),
      Login::String2("ja"), [&](const auto&) { events.Add("answered"); },
      [&](const auto&) { events.Add("answered"); });
  return events.WaitFor(2);
}

TEST(TlsBindings, ConnectByHostNameAndByAddressBothCheckTheLeafAgainstThatName) {
  for (bool byAddress : {false, true}) {
    SCOPED_TRACE(byAddress ? "by address" : "by host name");
    VenueServer server(TlsLogin());
    Zuq::Comm::CertStore::Add(Zuq::Comm::ParseCertificateDer(server.pki()->root_der()));
    EXPECT_EQ(ConnectAndLogin(server, byAddress),
              (std::vector<std::string>{"connected", "answered"}));

    VenueServer elsewhere(
        TlsLogin(PkiOptions{.dns_names = {"elsewhere.test"}, .ip_addresses = {}}));
    Zuq::Comm::CertStore::Add(Zuq::Comm::ParseCertificateDer(elsewhere.pki()->root_der()));
    EXPECT_EQ(ConnectAndLogin(elsewhere, byAddress), std::vector<std::string>{"disconnected"});
  }
}

}  // namespace
}  // namespace Zuqg::Protocol::Bindings
