#include "apps/venue-client/visitor.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace Zuq::VenueClient
