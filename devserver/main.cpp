// venue-server: the development venue server as a program, for running the client against it on
// one machine. Stops cleanly on SIGINT or SIGTERM.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "devserver/server.h"

namespace {

using Zuq::DevServer::Account;
using Zuq::DevServer::AreaConfig;
using Zuq::DevServer::Bind;
using Zuq::DevServer::Role;
using Zuq::DevServer::ServerOptions;
using Zuq::DevServer::Token;
using Zuq::DevServer::VenueServer;

constexpr const char* kHelp = R"(Usage: venue-server [options]

Serves the login, API and real-time protocols on loopback for development and tests.

Options:
  --bind v4|v6|both       loopback addresses to listen on: 127.0.0.1, ::1 (IPv6 only) or both
                          (default v4)
  --login-port N          login port (default 12340)
  --api-port N            API port (default: any free port)
  --rt-port N             real-time port (default: any free port)
  --tls                   TLS on all three roles, with a certificate chain made at start-up
  --root-pem PATH         with --tls: write the root certificate there as PEM
  --account G:K:UID[:NAME]
                          an account: GUID and key as 32 hex digits each, its user id and
                          display name; may be repeated
  --accounts FILE         accounts, one per line in the form of --account ('#' starts a comment)
  --area ID[:SEATS[:bot]] an area with its seats and a master bot; may be repeated (default
                          areas 1 (with a bot), 2 and 3, 100 seats each)
  --tick-ms N             real-time frame period in milliseconds (default 200)
  --heartbeat-s N         send idle API clients an unsolicited keep-alive answer every N seconds
                          (default 0: never)
  --server-time-ms N      fixed login server time (default: the clock)
  --help                  show this text

At least one account is required. The server logs one line per connection and per sign-in;
keys and tokens are never logged.
)";

std::optional<Token> ParseHex16(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  Token t{};
  for (std::size_t i = 0; i < 16; ++i) {
    auto r = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, t[i], 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + 2 * i + 2) return std::nullopt;
  }
  return t;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T v{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    std::size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

std::optional<Account> ParseAccount(std::string_view text) {
  auto parts = Split(text, ':');
  if (parts.size() < 3 || parts.size() > 4) return std::nullopt;
  auto guid = ParseHex16(parts[0]);
  auto key = ParseHex16(parts[1]);
  auto uid = ParseNumber<std::int64_t>(parts[2]);
  if (!guid || !key || !uid || *uid <= 0) return std::nullopt;
  Account a{*guid, *key, *uid, parts.size() == 4 ? std::string(parts[3]) : std::string()};
  return a;
}

std::optional<AreaConfig> ParseArea(std::string_view text) {
  auto parts = Split(text, ':');
  if (parts.empty() || parts.size() > 3) return std::nullopt;
  auto id = ParseNumber<std::int32_t>(parts[0]);
  if (!id || *id <= 0) return std::nullopt;
  AreaConfig a{*id, 100, false};
  if (parts.size() >= 2) {
    auto seats = ParseNumber<std::int32_t>(parts[1]);
    if (!seats || *seats <= 0) return std::nullopt;
    a.max_seats = *seats;
  }
  if (parts.size() == 3) {
    if (parts[2] != "bot") return std::nullopt;
    a.master_bot = true;
  }
  return a;
}

int Fail(const std::string& message) {
  std::cerr << "venue-server: " << message << "\n(see venue-server --help)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  options.login_port = 12340;
  std::vector<AreaConfig> areas;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto port = [&]() -> std::optional<std::uint16_t> {
      auto v = value();
      return v ? ParseNumber<std::uint16_t>(*v) : std::nullopt;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a == "--bind") {
      auto v = value();
      if (v == "v4") {
        options.bind = Bind::V4;
      } else if (v == "v6") {
        options.bind = Bind::V6;
      } else if (v == "both") {
        options.bind = Bind::Both;
      } else {
        return Fail("--bind takes v4, v6 or both");
      }
    } else if (a == "--login-port" || a == "--api-port" || a == "--rt-port") {
      auto p = port();
      if (!p) return Fail(a + " takes a port number");
      (a == "--login-port" ? options.login_port
       : a == "--api-port" ? options.api_port
                           : options.rt_port) = *p;
    } else if (a == "--tls") {
      options.login_tls = options.api_tls = options.rt_tls = true;
    } else if (a == "--root-pem") {
      auto v = value();
      if (!v) return Fail("--root-pem takes a path");
      options.root_pem_path = *v;
    } else if (a == "--account") {
      auto v = value();
      auto account = v ? ParseAccount(*v) : std::nullopt;
      if (!account) return Fail("--account takes GUID:KEY:UID[:NAME]");
      options.accounts.push_back(*account);
    } else if (a == "--accounts") {
      auto v = value();
      if (!v) return Fail("--accounts takes a file");
      std::ifstream in(*v);
      if (!in) return Fail("cannot read " + *v);
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::string_view text = line;
        text = text.substr(0, text.find('#'));
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
        if (text.empty()) continue;
        auto account = ParseAccount(text);
        if (!account) return Fail(*v + ":" + std::to_string(n) + ": not GUID:KEY:UID[:NAME]");
        options.accounts.push_back(*account);
      }
    } else if (a == "--area") {
      auto v = value();
      auto area = v ? ParseArea(*v) : std::nullopt;
      if (!area) return Fail("--area takes ID[:SEATS[:bot]]");
      areas.push_back(*area);
    } else if (a == "--tick-ms") {
      auto v = value();
      auto ms = v ? ParseNumber<int>(*v) : std::nullopt;
      if (!ms || *ms <= 0) return Fail("--tick-ms takes a positive number");
      options.tick = std::chrono::milliseconds(*ms);
    } else if (a == "--heartbeat-s") {
      auto v = value();
      auto s = v ? ParseNumber<int>(*v) : std::nullopt;
      if (!s || *s < 0) return Fail("--heartbeat-s takes a number of seconds");
      options.api_heartbeat = std::chrono::seconds(*s);
    } else if (a == "--server-time-ms") {
      auto v = value();
      auto t = v ? ParseNumber<std::int64_t>(*v) : std::nullopt;
      if (!t) return Fail("--server-time-ms takes a number");
      options.server_time_ms = *t;
    } else {
      return Fail("unknown option " + a);
    }
  }
  if (options.accounts.empty()) return Fail("no account given (--account or --accounts)");
  if (!options.root_pem_path.empty() && !options.login_tls) return Fail("--root-pem needs --tls");
  if (!areas.empty()) {
    options.areas = areas;
    options.default_area = areas.front().id;
  }
  options.log = [](std::string_view line) {
    std::cout << line << '\n';
    std::cout.flush();
  };

  // The loop thread inherits this mask, so only sigwait below sees the stop signals.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    VenueServer server(std::move(options));
    std::cout << "venue-server: login " << server.host() << ":" << server.port(Role::Login)
              << ", api " << server.port(Role::Api) << ", realtime " << server.port(Role::Realtime)
              << (server.pki() ? " (TLS)" : "") << std::endl;
    int signal = 0;
    sigwait(&stop_signals, &signal);
    std::cout << "venue-server: stopping on signal " << signal << std::endl;
    server.Stop();
  } catch (const std::exception& e) {
    std::cerr << "venue-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
