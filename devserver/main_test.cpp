// The venue-server program: documents its options, refuses bad accounts in one line, serves a
// sign-in, holds up when out of descriptors and stops cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devserver/test_support.h"

extern char** environ;

namespace Zuq::DevServer {
namespace {

using namespace testing;

struct Program {
  pid_t pid = -1;
  int fd = -1;  // the program's standard output and error
  std::string buffered;

  // Runs venue-server with `args`; with `limits` ("ulimit -n 64" and the like), under a shell
  // that sets them first.
  explicit Program(std::vector<std::string> args, const std::string& limits = {}) {
    args.insert(args.begin(), VENUE_SERVER_PATH);
    if (!limits.empty()) {
      args.insert(args.begin(), {"/bin/sh", "-c", limits + " && exec \"$0\" \"$@\""});
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipe_fds[2];
    EXPECT_EQ(::pipe(pipe_fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    fd = pipe_fds[0];
  }
  ~Program() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      Wait();
    }
    if (fd >= 0) ::close(fd);
  }
  // The next line with its line end; empty when the output ends or nothing comes for 20 s (a
  // program that hangs fails the test rather than stalling it).
  std::string Line() {
    for (;;) {
      if (auto end = buffered.find('\n'); end != std::string::npos) {
        std::string line = buffered.substr(0, end + 1);
        buffered.erase(0, end + 1);
        return line;
      }
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 20'000) <= 0) return {};
      char buf[4096];
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) return std::exchange(buffered, {});
      buffered.append(buf, static_cast<std::size_t>(n));
    }
  }
  // Everything the program writes until it exits.
  std::vector<std::string> Rest() {
    std::vector<std::string> lines;
    for (std::string line = Line(); !line.empty(); line = Line()) lines.push_back(line);
    return lines;
  }
  // Reads lines until one holds `text`; false when the output ends first.
  bool WaitForLine(std::string_view text) {
    for (std::string line = Line(); !line.empty(); line = Line()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The processor time the program has used so far, in clock ticks.
  long CpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) {
        stime = std::stol(field);
        break;
      }
    }
    return utime + stime;
  }
};

std::uint16_t LoginPort(const std::string& banner) {
  auto at = banner.find("127.0.0.1:");
  return at == std::string::npos ? 0
                                 : static_cast<std::uint16_t>(std::stoi(banner.substr(at + 10)));
}

ResponseView SignIn(std::uint16_t port, const Account& a) {
  RawClient login("127.0.0.1", port);
  Writer body;
  body.Raw(a.guid).Raw(a.key).I16(1).Text("JP", 2).Text("ja", 2);
  return Call(login, 5, 1, body.bytes());
}

std::string Hex16(const Token& t) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (auto b : t) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

TEST(VenueServerProgram, HelpAndRefusals) {
  Program help({"--help"});
  EXPECT_EQ(help.Line(), "Usage: venue-server [options]\n");
  EXPECT_EQ(help.Wait(), 0);
  Program none({"--login-port", "0"});
  EXPECT_NE(none.Line().find("no account given"), std::string::npos);
  EXPECT_EQ(none.Wait(), 2);
  Program bad({"--account", "zz:zz:1"});
  EXPECT_NE(bad.Line().find("--account takes"), std::string::npos);
  EXPECT_EQ(bad.Wait(), 2);
}

TEST(VenueServerProgram, ServesASignInAndStopsOnSigterm) {
  Account a = TestAccount(7);
  std::string account = Hex16(a.guid) + ":" + Hex16(a.key) + ":7:alice";
  Program server({"--login-port", "0", "--account", account});
  std::string banner = server.Line();
  std::uint16_t port = LoginPort(banner);
  ASSERT_NE(port, 0) << banner;

  RawClient login("127.0.0.1", port);
  Writer body;
  body.Raw(a.guid).Raw(a.key).I16(1).Text("JP", 2).Text("ja", 2);
  ResponseView r = Call(login, 5, 1, body.bytes());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(server.Line().find("login: connection 1 from 127.0.0.1:"), std::string::npos);
  EXPECT_NE(server.Line().find("login: user 7 signed in"), std::string::npos);

  ::kill(server.pid, SIGTERM);
  EXPECT_TRUE(login.WaitClosed());
  std::string rest;
  for (std::string line = server.Line(); !line.empty(); line = server.Line()) rest += line;
  EXPECT_NE(rest.find("stopping on signal"), std::string::npos) << rest;
  EXPECT_EQ(server.Wait(), 0);
}

TEST(VenueServerProgram, ServesTheWebRoleFromItsFiles) {
  auto dir = std::filesystem::temp_directory_path() / ("zuq-web-main-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "tokens") << "# uid:token:iv\n7:t:1:000102030405060708090a0b0c0d0e0f\n";
  std::ofstream(dir / "key") << std::string(43, 'A') << "=\n";
  std::ofstream(dir / "badkey") << "AAAA\n";
  Account a = TestAccount(7);
  std::string account = Hex16(a.guid) + ":" + Hex16(a.key) + ":7";
  std::vector<std::string> web = {
      "--login-port", "0", "--account",        account,
      "--web-port",   "0", "--account-tokens", (dir / "tokens").string()};
  web.insert(web.end(), {"--common-key-file", (dir / "key").string(), "--root-pem",
                         (dir / "root.pem").string()});
  {
    Program server(web);
    std::string banner = server.Line();
    EXPECT_NE(banner.find(", web "), std::string::npos) << banner;
    EXPECT_EQ(banner.find("(TLS)"), std::string::npos) << "the game roles stay plain";
    EXPECT_TRUE(std::filesystem::exists(dir / "root.pem"));
  }
  Program badKey(
      {"--account", account, "--web-port", "0", "--common-key-file", (dir / "badkey").string()});
  EXPECT_NE(badKey.Line().find("not the Base64 text of 32 bytes"), std::string::npos);
  EXPECT_EQ(badKey.Wait(), 2);
  Program noWeb({"--account", account, "--content", dir.string()});
  EXPECT_NE(noWeb.Line().find("need --web-port"), std::string::npos);
  EXPECT_EQ(noWeb.Wait(), 2);
  std::filesystem::remove_all(dir);
}

// Each bad accounts file is refused with status 2 and one line naming the place. /dev/zero is
// read under a one-second processor limit: a reader without bounds would be killed by it.
TEST(VenueServerProgram, RefusesBadAccountsFilesInOneLine) {
  auto dir = std::filesystem::temp_directory_path() /
             ("venue-server-accounts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string g1 = Hex16(TestAccount(1).guid), k1 = Hex16(TestAccount(1).key);
  const std::string g2 = Hex16(TestAccount(2).guid), k2 = Hex16(TestAccount(2).key);
  auto file = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  struct Case {
    std::string path;
    std::string expected;
  };
  const std::string dup_guid =
      file("dup_guid", "# testers\n" + g1 + ":" + k1 + ":1:a\n\n" + g1 + ":" + k2 + ":2:b\n");
  const std::string dup_uid =
      file("dup_uid", g1 + ":" + k1 + ":1:a\r\n" + g2 + ":" + k2 + ":1:b\r\n");
  const std::string blank = file("blank", g1 + ":" + k1 + ":1:alice \n");
  const std::string control = file("control", g1 + ":" + k1 + ":1:al\x1b[2Jice\n");
  const std::string long_line = file("long", std::string(5000, 'a') + "\n");
  const std::string dir_text = dir.string();
  const Case cases[] = {
      {"/dev/zero", "/dev/zero:1: line too long"},
      {dup_guid, dup_guid + ":4: duplicate GUID (first at " + dup_guid + ":2)"},
      {dup_uid, dup_uid + ":2: duplicate user id 1 (first at " + dup_uid + ":1)"},
      {blank, blank + ":1: the name ends in a blank"},
      {control, control + ":1: the name holds a control character"},
      {long_line, long_line + ":1: line too long"},
      {dir_text, "cannot read " + dir_text + ": Is a directory"},
      {(dir / "missing").string(), "cannot read " + (dir / "missing").string()},
  };
  for (const Case& c : cases) {
    Program server({"--login-port", "0", "--accounts", c.path}, "ulimit -t 1");
    std::vector<std::string> lines = server.Rest();
    EXPECT_EQ(server.Wait(), 2) << c.path;
    ASSERT_EQ(lines.size(), 1u) << c.path;
    EXPECT_NE(lines[0].find("venue-server: " + c.expected), std::string::npos) << lines[0];
  }
  // A comment after an entry, with blanks before it, is not part of the name.
  const std::string good = file("good", g1 + ":" + k1 + ":1:alice   # the first tester\n");
  Program server({"--login-port", "0", "--accounts", good});
  std::uint16_t port = LoginPort(server.Line());
  ASSERT_NE(port, 0);
  EXPECT_EQ(SignIn(port, TestAccount(1)).status, 0);
  std::filesystem::remove_all(dir);
}

// Under a limit of 64 descriptors, 100 clients exhaust the server's: it must neither spin on its
// listener nor stop serving, and it takes a new client as soon as some close.
TEST(VenueServerProgram, OutOfDescriptorsServesOnWithoutSpinning) {
  Account a = TestAccount(7);
  Program server({"--login-port", "0", "--account", Hex16(a.guid) + ":" + Hex16(a.key) + ":7"},
                 "ulimit -n 64");
  std::uint16_t port = LoginPort(server.Line());
  ASSERT_NE(port, 0);
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 100; ++i) clients.push_back(std::make_unique<RawClient>("127.0.0.1", port));
  ASSERT_TRUE(server.WaitForLine("out of descriptors"));

  // Processor time over two seconds: a loop spinning on the listener takes all of it.
  long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  long before = server.CpuTicks();
  std::this_thread::sleep_for(2s);
  long used = server.CpuTicks() - before;
  EXPECT_LT(used, 2 * ticks_per_second / 10) << used << " ticks in 2 s";

  // The connections it holds are served meanwhile.
  Writer probe;
  probe.Raw(a.guid).Raw(a.key).I16(1).Text("JP", 2).Text("ja", 2);
  EXPECT_EQ(Call(*clients.front(), 5, 1, probe.bytes()).status, 0);

  clients.erase(clients.begin(), clients.begin() + 60);
  EXPECT_EQ(SignIn(port, a).status, 0);
  std::vector<std::string> rest;
  ::kill(server.pid, SIGTERM);
  for (const std::string& line : server.Rest()) rest.push_back(line);
  EXPECT_EQ(std::count_if(rest.begin(), rest.end(),
                          [](const std::string& l) {
                            return l.find("out of descriptors") != std::string::npos;
                          }),
            0);
  EXPECT_EQ(server.Wait(), 0);
}

}  // namespace
}  // namespace Zuq::DevServer
