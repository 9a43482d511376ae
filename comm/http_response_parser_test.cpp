/*
 * Drives `HttpResposeParser` with hand-written responses and checks what comes back: a complete
 * response, none yet, or a failure. `Feed` adds pieces and parses after each one, so where a case
 * splits its text decides in which state the parser has to wait. `Feed` does not call `Begin`;
 * each test does that once per parser and may then call `Feed` repeatedly to continue the same
 * response. Tables of named cases cover whole responses and refusals, while separate tests cover
 * waiting, the end of the connection and the body handler.
 */
#include "comm/http_response_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zuq::Comm {
namespace {

// Flattens the body through `ToArray` and builds the string from iterators, so a zero byte in a
// body would not cut the text short.
std::string Text(const IO::ByteString& bytes) {
  const std::vector<std::uint8_t> flat = bytes.ToArray();
  return std::string(flat.begin(), flat.end());
}

// Feeds `pieces` one after the other; the result of the first piece that completes or fails,
// or of the last piece.
Either<std::string, Option<HttpResponse>> Feed(HttpResposeParser& parser,
                                               const std::vector<std::string>& pieces) {
  // With no pieces this default value is returned as it is, so callers pass at least one piece.
  Either<std::string, Option<HttpResponse>> result;
  for (const std::string& piece : pieces) {
    parser.Add(IO::ByteString::CopyOf(piece));
    result = parser.Parse();
    // Pieces after the one that completes or fails are not added to the parser.
    if (result.IsLeft() || result.Right().Get().NonEmpty()) return result;
  }
  return result;
}

// Puts a piece boundary after each character, so a line end, a chunk size or a field name gets
// split at each place it can be.
std::vector<std::string> Bytewise(const std::string& text) {
  std::vector<std::string> pieces;
  for (char c : text) pieces.emplace_back(1, c);
  return pieces;
}

// The expected body is the decoded one. In the chunked case the sizes are 4, 5 and E (14): " in",
// two line ends and "chunks." make 3 + 4 + 7 bytes, so the CR LF pairs inside the chunk must be
// taken as data and not as its end. The declared length of 99 must have no effect next to chunked
// coding, or the parser would wait for bytes that do not come.
TEST(HttpResposeParserTest, ReadsCompleteResponses) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    int status;
    const char* body;
  };
  const Case cases[] = {
      {"length", {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"}, 200, "hi"},
      {"body in a later chunk",
       {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "he", "llo"},
       200,
       "hello"},
      {"no reason phrase", {"HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n"}, 404, ""},
      {"lower-case name", {"HTTP/1.1 200 OK\r\ncontent-length: 3\r\n\r\nabc"}, 200, "abc"},
      {"bare LF lines", {"HTTP/1.1 200 OK\nContent-Length: 1\n\nx"}, 200, "x"},
      {"chunked",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "4;ext=1\r\nWiki\r\n",
        "5\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\nX-Trailer: 1\r\n\r\n"},
       200,
       "Wikipedia in\r\n\r\nchunks."},
      {"chunked wins over length",
       {"HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: Chunked\r\n\r\n"
        "1\r\na\r\n0\r\n\r\n"},
       200,
       "a"},
      {"no content", {"HTTP/1.1 204 No Content\r\n\r\n"}, 204, ""},
      {"interim response first",
       {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nz"},
       201,
       "z"},
  };
  for (const Case& c : cases) {
    HttpResposeParser parser;
    parser.Begin();
    const auto result = Feed(parser, c.pieces);
    // These are assertions because the lines below read the response, which is there just when the
    // result is right and not empty.
    ASSERT_TRUE(result.IsRight()) << c.name << ": " << result.Left().GetOrElse("");
    ASSERT_TRUE(result.Right().Get().NonEmpty()) << c.name;
    EXPECT_EQ(result.Right().Get()->Status, c.status) << c.name;
    EXPECT_EQ(Text(result.Right().Get()->Body), c.body) << c.name;

    // The same bytes one at a time give the same response.
    std::string joined;
    // Joining first drops the case's own split points.
    for (const auto& p : c.pieces) joined += p;
    HttpResposeParser bytewise;
    bytewise.Begin();
    const auto again = Feed(bytewise, Bytewise(joined));
    ASSERT_TRUE(again.IsRight() && again.Right().Get().NonEmpty()) << c.name;
    EXPECT_EQ(Text(again.Right().Get()->Body), c.body) << c.name;
  }
}

// Two of the three declared bytes give none, and the third completes the response. The field is
// sent as "X-A" with blanks around its value and read as "x-a", so the lookup has to ignore case
// and the value has to be trimmed.
TEST(HttpResposeParserTest, WaitsForTheLastBodyByte) {
  HttpResposeParser parser;
  parser.Begin();
  const auto head = Feed(parser, {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nX-A:  v \r\n\r\nab"});
  ASSERT_TRUE(head.IsRight());
  EXPECT_TRUE(head.Right().Get().IsEmpty());
  const auto done = Feed(parser, {"c"});
  ASSERT_TRUE(done.IsRight() && done.Right().Get().NonEmpty());
  EXPECT_EQ(done.Right().Get()->Headers.Get("x-a").Get(), "v");
  // Bytes after a complete response are not a second one.
  const auto after = Feed(parser, {"HTTP/1.1 200 OK\r\n\r\n"});
  // No `Begin` came in between, so the parser is still done with the first response and answers
  // none.
  EXPECT_TRUE(after.IsRight() && after.Right().Get().IsEmpty());
}

// With neither a length nor chunked coding, the end of the body is known from the close alone:
// `Parse` keeps answering none and `Finish` hands over the response.
TEST(HttpResposeParserTest, BodyUntilCloseEndsWithTheConnection) {
  HttpResposeParser parser;
  parser.Begin();
  const auto partial = Feed(parser, {"HTTP/1.0 200 OK\r\n\r\nsome", " more"});
  ASSERT_TRUE(partial.IsRight());
  EXPECT_TRUE(partial.Right().Get().IsEmpty());
  const Option<HttpResponse> response = parser.Finish();
  ASSERT_TRUE(response.NonEmpty());
  EXPECT_EQ(Text(response->Body), "some more");

  // A response cut short by the close is no response.
  HttpResposeParser cut;
  cut.Begin();
  // Three of nine declared bytes have arrived when the connection ends.
  Feed(cut, {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"});
  EXPECT_TRUE(cut.Finish().IsEmpty());
  HttpResposeParser chunked;
  chunked.Begin();
  // The chunk announces three bytes and brings two, and the closing chunk of size 0 has not come
  // either.
  Feed(chunked, {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab"});
  EXPECT_TRUE(chunked.Finish().IsEmpty());
}

// Each text must fail within a single `Feed`. The length 4294967296 is 2^32, one more than 32 bits
// can hold, and nine F digits make a 36-bit chunk size. In "chunk overruns" the size is 1, so the
// "b" stands where the line end is due. "endless head" exceeds the limit with one unfinished line,
// "too many lines" with the sum of short ones.
TEST(HttpResposeParserTest, RefusesWhatIsNoResponse) {
  const std::pair<const char*, std::string> cases[] = {
      {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n"},
      {"status not 3 digits", "HTTP/1.1 20 OK\r\n\r\n"},
      {"no status", "HTTP/1.1\r\n\r\n"},
      {"status below 100", "HTTP/1.1 002 OK\r\n\r\n"},
      {"bare CR", "HTTP/1.1 200 OK\r\nX-A: 1\rX-B: 2\r\n\r\n"},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n"},
      {"length over 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n"},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n"},
      {"unknown coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n"},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
      {"negative chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-c5\r\nabc"},
      {"huge chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFF\r\n"},
      {"chunk overruns", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n"},
      {"endless head", "HTTP/1.1 200 OK\r\n" + std::string(HttpResposeParser::MaxHeadBytes, 'a')},
      {"too many lines",
       [] {
         // The first line has 17 bytes and each field 8, so the loop stops after 8190 fields at
         // 65537 bytes, one over the limit. No blank line ends the head.
         std::string head = "HTTP/1.1 200 OK\r\n";
         while (head.size() <= HttpResposeParser::MaxHeadBytes) head += "X-A: 1\r\n";
         return head;
       }()},
  };
  for (const auto& [name, text] : cases) {
    HttpResposeParser parser;
    parser.Begin();
    const auto result = Feed(parser, {text});
    EXPECT_TRUE(result.IsLeft()) << name;
  }
}

// The handler sees "ab" and "c" as they arrive, "c" even before the line end of its chunk. That
// the body is over shows with the chunk of size 0, so the last call carries no bytes.
TEST(HttpResposeParserTest, BodyHandlerGetsThePiecesThenLast) {
  std::vector<std::pair<std::string, HttpBodyContinuityFlag>> seen;
  HttpResposeParser parser;
  parser.BodyHandler = [&](const IO::ByteString& bytes, HttpBodyContinuityFlag flag) {
    seen.emplace_back(Text(bytes), flag);
  };
  parser.Begin();
  auto result = Feed(parser, {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n"});
  // `ReadBody` reads nothing and calls no handler, mid-body too; parsing carries on unchanged.
  EXPECT_EQ(parser.ReadBody(), 0);
  EXPECT_EQ(seen.size(), 1u);
  result = Feed(parser, {"1\r\nc", "\r\n0\r\n\r\n"});
  ASSERT_TRUE(result.IsRight() && result.Right().Get().NonEmpty());
  // With a handler set, the response must not hold a second copy of the body.
  EXPECT_TRUE(result.Right().Get()->Body.IsEmpty());
  using F = HttpBodyContinuityFlag;
  const std::vector<std::pair<std::string, F>> expected = {
      {"ab", F::Contiue}, {"c", F::Contiue}, {"", F::Last}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace Zuq::Comm
