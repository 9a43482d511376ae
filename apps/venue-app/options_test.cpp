#include "apps/venue-app/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Zuq::VenueApp {
namespace {

std::vector<std::string_view> Args(std::initializer_list<std::string_view> args) {
  return args;
}

TEST(VenueAppOptionsTest, RefusalsNameTheProblem) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  const Case cases[] = {
      {Args({"--deep-link", "venue://t"}), "no --hosts given"},
      {Args({"--hosts", "h.json"}), "give one of --deep-link, --token-file and --local-account"},
      {Args({"--hosts", "h.json", "--deep-link", "venue://t", "--local-account"}),
       "give one of --deep-link, --token-file and --local-account"},
      {Args({"--hosts", "h.json", "--deep-link", "no-scheme"}), "--deep-link takes a URL"},
      {Args({"--hosts", "h.json", "--local-account", "--seconds", "-1"}),
       "--seconds takes a whole number of seconds, 0 for no limit"},
      {Args({"--hosts", "h.json", "--local-account", "--seconds", "3x"}),
       "--seconds takes a whole number of seconds, 0 for no limit"},
      {Args({"--hosts", "h.json", "--token-file", "/nonexistent/token"}),
       "cannot read a token from /nonexistent/token"},
      {Args({"--hosts"}), "--hosts needs a value"},
      {Args({"--hosts", "h.json", "--local-account", "--verbose"}), "unknown option --verbose"},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseArguments(c.args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(VenueAppOptionsTest, TheTokenAndKeyFilesAreReadAndHelpWinsOverAnything) {
  const auto folder = std::filesystem::temp_directory_path() / "venue-app-options-test";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "token") << "  eyJ0b2tlbiI6InQxIn0=\r\n";
  std::ofstream(folder / "key") << "oKGio6SlpqeoqaqrrK2ur7CxsrO0tba3uLm6u7y9vr8=\n";
  const std::string token = (folder / "token").string(), key = (folder / "key").string();
  const auto parsed =
      ParseArguments({"--hosts", "h.json", "--token-file", token, "--common-key-file", key,
                      "--data-dir", "/tmp/d", "--seconds", "10", "--decline"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->token, "eyJ0b2tlbiI6InQxIn0=");
  EXPECT_EQ(parsed.options->commonKey, "oKGio6SlpqeoqaqrrK2ur7CxsrO0tba3uLm6u7y9vr8=");
  EXPECT_EQ(parsed.options->dataDir, "/tmp/d");
  EXPECT_EQ(parsed.options->seconds, 10);
  EXPECT_TRUE(parsed.options->decline);
  EXPECT_FALSE(parsed.options->localAccount);
  EXPECT_TRUE(ParseArguments({"--bogus", "--help"}).help);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Zuq::VenueApp
