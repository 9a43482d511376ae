#include "apps/venue-client/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace Zuq::VenueClient {
namespace {

const std::string kGuid = "000102030405060708090a0b0c0d0e0f";
const std::string kKey = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";

ParsedArguments Parse(std::vector<std::string> args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  return ParseArguments(views);
}

// A file in the test's temporary folder, removed with the object.
struct TempFile {
  std::string path;
  explicit TempFile(const std::string& text) {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/venue-client-test-XXXXXX";
    const int fd = ::mkstemp(path.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }
  ~TempFile() { ::unlink(path.c_str()); }
};

TEST(VenueClientOptionsTest, DefaultsAndEveryOption) {
  const auto plain = Parse({"--guid", kGuid, "--key", kKey});
  ASSERT_TRUE(plain.options) << plain.error;
  EXPECT_EQ(plain.options->host, "127.0.0.1");
  EXPECT_EQ(plain.options->port, 12340);
  EXPECT_FALSE(plain.options->tls);
  EXPECT_EQ(plain.options->area, -1);
  EXPECT_EQ(plain.options->seconds, 0);
  EXPECT_EQ(plain.options->guid,
            (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(plain.options->key,
            (std::vector<std::uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,
                                       0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}));

  const auto full = Parse({"--host", "::1", "--port", "65535", "--tls", "--ca-file", "root.pem",
                           "--guid", kGuid, "--key", kKey, "--area", "7", "--seconds", "20"});
  ASSERT_TRUE(full.options) << full.error;
  EXPECT_EQ(full.options->host, "::1");
  EXPECT_EQ(full.options->port, 65535);
  EXPECT_TRUE(full.options->tls);
  EXPECT_EQ(full.options->caFile, "root.pem");
  EXPECT_EQ(full.options->area, 7);
  EXPECT_EQ(full.options->seconds, 20);

  EXPECT_TRUE(Parse({"--port", "x", "--help"}).help);  // help wins over any refusal
}

TEST(VenueClientOptionsTest, KeyFileIsTrimmedAndChecked) {
  TempFile good(kKey + "\n");
  const auto parsed = Parse({"--guid", kGuid, "--key-file", good.path});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->key.front(), 0xA0);

  TempFile shortKey(kKey.substr(2) + "\n");
  EXPECT_EQ(Parse({"--guid", kGuid, "--key-file", shortKey.path}).error,
            "the key file " + shortKey.path + " does not hold 32 hex digits");
  EXPECT_EQ(Parse({"--guid", kGuid, "--key-file", "/nonexistent/key"}).error,
            "cannot read the key file /nonexistent/key");
}

TEST(VenueClientOptionsTest, RefusesBadInputWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const std::string shortHex = kGuid.substr(1);
  const std::string notHex = "zz" + kGuid.substr(2);
  const std::string signedHex = "+0" + kGuid.substr(2);
  const Case cases[] = {
      {{"--key", kKey}, "no --guid given"},
      {{"--guid", kGuid}, "no --key or --key-file given"},
      {{"--guid", shortHex, "--key", kKey}, "--guid takes 16 bytes as 32 hex digits"},
      {{"--guid", notHex, "--key", kKey}, "--guid takes 16 bytes as 32 hex digits"},
      {{"--guid", signedHex, "--key", kKey}, "--guid takes 16 bytes as 32 hex digits"},
      {{"--guid", kGuid, "--key", kGuid + "00"}, "--key takes 16 bytes as 32 hex digits"},
      {{"--guid", kGuid, "--key", kKey, "--port", "0"},
       "--port takes a port number from 1 to 65535"},
      {{"--guid", kGuid, "--key", kKey, "--port", "65536"},
       "--port takes a port number from 1 to 65535"},
      {{"--guid", kGuid, "--key", kKey, "--port", "-1"},
       "--port takes a port number from 1 to 65535"},
      {{"--guid", kGuid, "--key", kKey, "--port", "80x"},
       "--port takes a port number from 1 to 65535"},
      {{"--guid", kGuid, "--key", kKey, "--area", "0"},
       "--area takes a positive area id, or -1 for any"},
      {{"--guid", kGuid, "--key", kKey, "--area", "-2"},
       "--area takes a positive area id, or -1 for any"},
      {{"--guid", kGuid, "--key", kKey, "--seconds", "-1"},
       "--seconds takes a whole number of seconds, 0 for no limit"},
      {{"--guid", kGuid, "--key", kKey, "--seconds", "1.5"},
       "--seconds takes a whole number of seconds, 0 for no limit"},
      {{"--guid", kGuid, "--key", kKey, "--ca-file", "root.pem"}, "--ca-file needs --tls"},
      {{"--guid", kGuid, "--key", kKey, "--host", ""}, "--host needs an address"},
      {{"--guid", kGuid, "--key"}, "--key needs a value"},
      {{"--guid", kGuid, "--key", kKey, "--verbose"}, "unknown option --verbose"},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    EXPECT_FALSE(parsed.options) << c.error;
    EXPECT_FALSE(parsed.help);
    EXPECT_EQ(parsed.error, c.error);
  }
}

}  // namespace
}  // namespace Zuq::VenueClient
