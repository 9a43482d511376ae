// The venue-server program: documents its options, refuses to start without accounts, serves a
// sign-in and stops cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "devserver/test_support.h"

extern char** environ;

namespace Zuq::DevServer {
namespace {

using namespace testing;

struct Program {
  pid_t pid = -1;
  FILE* out = nullptr;

  explicit Program(std::vector<std::string> args) {
    args.insert(args.begin(), VENUE_SERVER_PATH);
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
    out = ::fdopen(pipe_fds[0], "r");
  }
  ~Program() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      Wait();
    }
    if (out) ::fclose(out);
  }
  std::string Line() {
    char buf[1024];
    return std::fgets(buf, sizeof buf, out) ? std::string(buf) : std::string();
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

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
  auto at = banner.find("127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << banner;
  auto port = static_cast<std::uint16_t>(std::stoi(banner.substr(at + 10)));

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

}  // namespace
}  // namespace Zuq::DevServer
