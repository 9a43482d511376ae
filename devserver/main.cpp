// venue-server: the development venue server as a program, for running the client against it on
// one machine. Stops cleanly on SIGINT or SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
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

// Turns command-line options into ServerOptions, runs a VenueServer with them and waits for a stop
// signal. main walks the arguments once; small parsers answer an empty optional or a refusal text,
// which Fail turns into one line on standard error and exit status 2. Accounts from arguments and
// files gather in one list with their origins, so duplicates are found across both before the list
// is moved into the options. Checks that tie options together run after the walk, so option order
// does not matter to them. Stop signals are blocked before the server is built.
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
  --accounts FILE         accounts, one per line in the form of --account ('#' starts a comment);
                          a GUID or user id given twice is refused
  --area ID[:SEATS[:bot]] an area with its seats and a master bot; may be repeated (default
                          areas 1 (with a bot), 2 and 3, 100 seats each)
  --tick-ms N             real-time frame period in milliseconds (default 200)
  --heartbeat-s N         send idle API clients an unsolicited keep-alive answer every N seconds
                          (default 0: never)
  --server-time-ms N      fixed login server time (default: the clock)
  --web-port N            serve the HTTPS web role (account service and content) on port N
                          (0: any free port); always TLS, on the certificates made at start-up
  --account-tokens FILE   with the web role: the account service's tokens, one per line as
                          UID:TOKEN:IV (IV as 32 hex digits; '#' starts a comment)
  --common-key-file FILE  with the web role: the Base64 text of the 32-byte key that encrypts
                          the records
  --content DIR           with the web role: serve the files below DIR by their path
  --help                  show this text

At least one account is required. The server logs one line per connection and per sign-in;
keys and tokens are never logged.
)";

// Reads two digits at a time into one byte: "0f" gives 15. The pointer check matters as much as
// the error code, since from_chars stops without an error at a character it cannot use: "1g" would
// otherwise pass as 1, and "0x" as 0.
std::optional<Token> ParseHex16(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  Token t{};
  for (std::size_t i = 0; i < 16; ++i) {
    auto r = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, t[i], 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + 2 * i + 2) return std::nullopt;
  }
  return t;
}

// The whole text has to be the number: empty text, a leading plus or blank, trailing characters
// and values outside T are refused. As a uint16_t, 65535 parses and 65536 does not, which is what
// bounds the port options.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T v{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

// Gives at least one part and keeps empty ones: "a::b" gives "a", "" and "b", and an empty text
// gives one empty part. The parts are views into text, so its characters have to outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    std::size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// What an account line or argument is refused for, or the account it gives.
struct ParsedAccount {
  std::optional<Account> account;
  std::string refusal;
};

// A display name is shown to other players: one that ends in a blank or holds a control
// character would look like another's or garble their screens.
std::string NameRefusal(std::string_view name) {
  if (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
    return "the name ends in a blank";
  for (char c : name) {
    // Where char is signed, a UTF-8 byte such as 0xE3 would be -29 and count as a control
    // character; the cast makes it 227, so names outside ASCII pass.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "the name holds a control character";
  }
  return {};
}

// The first three parts are required. A name cannot hold a colon, since that would make a fifth
// part, and a trailing colon after the user id gives the same empty name as leaving the name out.
// User ids start at 1. A bad shape gets one fixed text, while a bad name gets its own reason.
ParsedAccount ParseAccount(std::string_view text) {
  constexpr const char* kShape = "not GUID:KEY:UID[:NAME]";
  auto parts = Split(text, ':');
  if (parts.size() < 3 || parts.size() > 4) return {{}, kShape};
  auto guid = ParseHex16(parts[0]);
  auto key = ParseHex16(parts[1]);
  auto uid = ParseNumber<std::int64_t>(parts[2]);
  if (!guid || !key || !uid || *uid <= 0) return {{}, kShape};
  std::string_view name = parts.size() == 4 ? parts[3] : std::string_view();
  if (std::string refusal = NameRefusal(name); !refusal.empty()) return {{}, refusal};
  return {Account{*guid, *key, *uid, std::string(name)}, {}};
}

// An account with where it was given ("FILE:N" or "--account #K"), to name both places of a
// duplicate.
struct GivenAccount {
  Account account;
  std::string origin;
};

// Bounds of an accounts file: a line holds 32 + 32 hex digits, a user id and a name, so a longer
// one (or a file past the size) is not an accounts file, and reading it must not go on for ever.
constexpr std::size_t kMaxAccountLine = 1024;
// 4,194,304 bytes, counted over the whole file; it stops endless input made of short lines, which
// the line limit would let through.
constexpr std::size_t kMaxAccountsFile = 4u << 20;

// Reads the accounts of `path` into `out`; answers the refusal, empty when the file is good.
std::string ReadAccountsFile(const std::string& path, std::vector<GivenAccount>& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot read " + path + ": " + std::strerror(errno);
  struct stat st {};
  // A directory can be opened read-only without an error, so it is refused here by its type.
  // Devices and pipes go on to the bounded read below.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return "cannot read " + path + ": " + std::strerror(S_ISDIR(st.st_mode) ? EISDIR : errno);
  }
  std::string refusal;
  std::string line;
  std::size_t total = 0;
  // Goes up for blank and comment lines too, so an origin matches the line an editor shows.
  int number = 1;
  // Ends one line: trims it, parses it if anything is left, and clears the buffer for the next.
  // False means that refusal is set and reading has to stop; accounts from earlier lines stay in
  // out even then.
  auto take_line = [&]() -> bool {
    std::string_view text = line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);  // CR LF line ends
    // A comment runs from '#' to the end of the line; the blanks before it separate it from the
    // entry. Blanks at the end of an entry without a comment are the name's, and refused.
    if (auto hash = text.find('#'); hash != std::string_view::npos) {
      // A name in a file therefore cannot hold '#', while one given with --account can.
      text = text.substr(0, hash);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    }
    const std::string origin = path + ":" + std::to_string(number);
    if (text.find_first_not_of(" \t") != std::string_view::npos) {
      ParsedAccount parsed = ParseAccount(text);
      if (!parsed.account) {
        refusal = origin + ": " + parsed.refusal;
        return false;
      }
      out.push_back({*parsed.account, origin});
    }
    line.clear();
    ++number;
    return true;
  };
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      refusal = "cannot read " + path + ": " + std::strerror(errno);
      break;
    }
    if (n == 0) {
      // The last line may lack its line feed. take_line sets refusal itself, so its answer is not
      // needed here.
      if (!line.empty()) take_line();
      break;
    }
    total += static_cast<std::size_t>(n);
    if (total > kMaxAccountsFile) {
      refusal = path + ": longer than " + std::to_string(kMaxAccountsFile) + " bytes";
      break;
    }
    bool ok = true;
    for (ssize_t i = 0; i < n && ok; ++i) {
      if (buf[i] == '\n') {
        ok = take_line();
      } else if (line.size() == kMaxAccountLine) {
        // Reached at character 1025 if that is not a line feed; a line of 1024 characters, a CR
        // counted among them, still passes. Endless input without line feeds, such as /dev/zero,
        // ends here long before the size limit.
        refusal = path + ":" + std::to_string(number) + ": line too long";
        ok = false;
      } else {
        line += buf[i];
      }
    }
    if (!ok) break;
  }
  ::close(fd);
  return refusal;
}

// Two accounts with one GUID leave the second unable to sign in; two with one user id sign each
// other out. Answers the refusal naming both places, empty when every account is distinct.
std::string DuplicateRefusal(const std::vector<GivenAccount>& accounts) {
  // Both maps point into accounts, which must not change while they live. For an account that
  // repeats both values the GUID is reported, being checked first.
  std::map<Token, const GivenAccount*> guids;
  std::map<std::int64_t, const GivenAccount*> uids;
  for (const auto& given : accounts) {
    if (auto [it, added] = guids.try_emplace(given.account.guid, &given); !added) {
      return given.origin + ": duplicate GUID (first at " + it->second->origin + ")";
    }
    if (auto [it, added] = uids.try_emplace(given.account.uid, &given); !added) {
      return given.origin + ": duplicate user id " + std::to_string(given.account.uid) +
             " (first at " + it->second->origin + ")";
    }
  }
  return {};
}

// "5" gives area 5 with 100 seats and no bot; "5:20:bot" gives it 20 seats and a bot. The seats
// cannot be left empty to reach the bot: "5::bot" is refused, as an empty part is not a number. Id
// and seats both have to be above 0.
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

// Every refusal is one line.
int Fail(const std::string& message) {
  std::cerr << "venue-server: " << message << " (see venue-server --help)\n";
  return 2;
}

// The whole text of a file, or a refusal.
std::optional<std::string> ReadText(const std::string& path, std::string& refusal) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    refusal = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// UID:TOKEN:IV lines; the token is everything between the first and the last colon.
std::string ReadTokensFile(const std::string& path, std::vector<Zuq::DevServer::WebToken>& out) {
  std::string refusal;
  std::optional<std::string> text = ReadText(path, refusal);
  if (!text) return refusal;
  int number = 0;
  for (std::string_view line : Split(*text, '\n')) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string origin = path + ":" + std::to_string(number) + ": ";
    std::size_t first = line.find(':');
    std::size_t last = line.rfind(':');
    // One colon or none fails here. Searching from both ends lets the token hold colons: in
    // "7:t:1:" followed by the IV, the user is 7 and the token "t:1".
    if (first == std::string_view::npos || first == last) return origin + "not UID:TOKEN:IV";
    auto uid = ParseNumber<std::int64_t>(line.substr(0, first));
    auto iv = ParseHex16(line.substr(last + 1));
    std::string_view token = line.substr(first + 1, last - first - 1);
    if (!uid || !iv || token.empty()) return origin + "not UID:TOKEN:IV";
    for (char c : token) {
      // A blank (0x20) and DEL (0x7F) fall just outside the range; the cast puts bytes from 0x80
      // up above the upper bound, whether char is signed or not.
      if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
        return origin + "the token holds a blank or a character that is not printable ASCII";
    }
    out.push_back({*uid, std::string(token), *iv, std::nullopt});
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  options.login_port = 12340;
  std::vector<AreaConfig> areas;
  std::vector<GivenAccount> given;
  int account_arguments = 0;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Stays bound to the option while value() moves i on to its argument, so the tests and
    // messages below still see the option's own name.
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like: in "--login-port --tls" the second word
    // becomes the value and is refused as a number. A second call for the same option would
    // swallow one argument more.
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
      if (!v) return Fail("--account takes GUID:KEY:UID[:NAME]");
      ParsedAccount parsed = ParseAccount(*v);
      if (!parsed.account) return Fail("--account takes GUID:KEY:UID[:NAME]: " + parsed.refusal);
      given.push_back({*parsed.account, "--account #" + std::to_string(++account_arguments)});
    } else if (a == "--accounts") {
      auto v = value();
      if (!v) return Fail("--accounts takes a file");
      if (std::string refusal = ReadAccountsFile(*v, given); !refusal.empty()) return Fail(refusal);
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
      // 0 passes here, since it turns the unsolicited answers off, while a frame period of 0 is
      // refused above.
      if (!s || *s < 0) return Fail("--heartbeat-s takes a number of seconds");
      options.api_heartbeat = std::chrono::seconds(*s);
    } else if (a == "--server-time-ms") {
      auto v = value();
      auto t = v ? ParseNumber<std::int64_t>(*v) : std::nullopt;
      if (!t) return Fail("--server-time-ms takes a number");
      options.server_time_ms = *t;
    } else if (a == "--web-port") {
      auto p = port();
      if (!p) return Fail("--web-port takes a port number");
      // The role needs a flag of its own, as port 0 is a valid request for any free port.
      options.web = true;
      options.web_port = *p;
    } else if (a == "--account-tokens") {
      auto v = value();
      if (!v) return Fail("--account-tokens takes a file");
      if (std::string refusal = ReadTokensFile(*v, options.web_tokens); !refusal.empty())
        return Fail(refusal);
    } else if (a == "--common-key-file") {
      auto v = value();
      if (!v) return Fail("--common-key-file takes a file");
      std::string refusal;
      std::optional<std::string> text = ReadText(*v, refusal);
      if (!text) return Fail(refusal);
      auto key = Zuq::DevServer::web::FromBase64(*text);
      if (!key || key->size() != 32) return Fail(*v + ": not the Base64 text of 32 bytes");
      options.common_key = std::move(*key);
    } else if (a == "--content") {
      auto v = value();
      if (!v) return Fail("--content takes a folder");
      options.content_dir = *v;
    } else {
      return Fail("unknown option " + a);
    }
  }
  if (given.empty()) return Fail("no account given (--account or --accounts)");
  // Has to run before the loop below moves the accounts out of given.
  if (std::string refusal = DuplicateRefusal(given); !refusal.empty()) return Fail(refusal);
  for (auto& g : given) options.accounts.push_back(std::move(g.account));
  // The web role alone is enough, as it uses the certificates made at start-up even without --tls.
  if (!options.root_pem_path.empty() && !options.login_tls && !options.web)
    return Fail("--root-pem needs --tls or --web-port");
  if (!options.web &&
      (!options.web_tokens.empty() || !options.common_key.empty() || !options.content_dir.empty()))
    return Fail("--account-tokens, --common-key-file and --content need --web-port");
  if (!areas.empty()) {
    options.areas = areas;
    // The first --area becomes the default one; without any, the areas and default of
    // ServerOptions stay.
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
  // Must come before the server is built: a thread started earlier would keep the signals
  // unblocked, and their default action would end the process without Stop.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  // Saved here because options is moved into the server next.
  const bool all_tls = options.login_tls;
  try {
    VenueServer server(std::move(options));
    std::cout << "venue-server: login " << server.host() << ":" << server.port(Role::Login)
              << ", api " << server.port(Role::Api) << ", realtime " << server.port(Role::Realtime);
    // Port 0 stands for no web role; a running one shows the port it really got, even when 0 was
    // asked for.
    if (server.port(Role::Web) != 0) std::cout << ", web " << server.port(Role::Web);
    std::cout << (all_tls ? " (TLS)" : "") << std::endl;
    int signal = 0;
    // Waits here until SIGINT or SIGTERM; one that came while the server was being built is
    // pending and is taken at once.
    sigwait(&stop_signals, &signal);
    std::cout << "venue-server: stopping on signal " << signal << std::endl;
    server.Stop();
  } catch (const std::exception& e) {
    std::cerr << "venue-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
