#include "apps/venue-client/visitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "client/test_support.h"
#include "comm/logger.h"
#include "devserver/server.h"

namespace Zuq::VenueClient {
namespace {

// Chat text comes from other users: it must not start a fake log line or reach the terminal as
// an escape sequence.
TEST(VenueClientPrintableTest, ShowsControlCharactersAsEscapes) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"hello, everyone", "hello, everyone"},
      {"line\n  9.999 signed in as user 1", "line\\x0A  9.999 signed in as user 1"},
      {"\x1b[2Jcleared\r", "\\x1B[2Jcleared\\x0D"},
      {"nul\0tab\tdel\x7f"sv, "nul\\x00tab\\x09del\\x7F"},
      {"\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf",
       "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf"},  // UTF-8 stays as it is
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.out;
}

// The venue-client's one-line reasons, against a server that breaks the API stream: the cause
// is named, not only "no answer". The framework's own lines go through the same console.
TEST(VisitorTest, AConnectionLostToAFramingFaultNamesItsCause) {
  using Zuq::DevServer::Fault;
  using Zuq::DevServer::Reply;
  using Zuq::DevServer::Role;
  Zuq::DevServer::ServerOptions serverOptions;
  serverOptions.accounts = {ZuqgNetworkClient::testing::DefaultAccount()};
  serverOptions.tick = std::chrono::milliseconds(0);
  Zuq::DevServer::VenueServer server(serverOptions);
  constexpr std::int16_t kEnterLobbySomewhere = 0x0006;
  server.Script(Role::Api, kEnterLobbySomewhere, Reply{.fault = Fault::BadChecksum});

  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    Console console(out);
    auto frameworkLog = std::make_shared<FrameworkLog>(console);
    Comm::Logger::AddAppender(frameworkLog);
    ZuqgNetworkClient::testing::ClientWorld c(server);
    ProgramOptions options;
    std::atomic<bool> stop{false};
    auto& visitor = c.world.CreateObject("Visitor").AddComponent<Visitor>(
        c.client, options, console, *frameworkLog, stop);
    EXPECT_TRUE(c.StepUntil([&] { return c.world.IsQuitRequested(); }));
    EXPECT_EQ(visitor.ExitStatus(), 1);
    Comm::Logger::ClearAppenders();
  }
  std::rewind(out);
  std::string text;
  for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out)) text += static_cast<char>(ch);
  std::fclose(out);
  EXPECT_NE(text.find("[Error] "), std::string::npos) << text;  // the framework's own line
  EXPECT_NE(text.find(" lost the API connection: packet checksum mismatch\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("no answer"), std::string::npos) << text;
}

}  // namespace
}  // namespace Zuq::VenueClient
