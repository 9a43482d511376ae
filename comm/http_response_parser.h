#pragma once

// Reads one HTTP/1.1 response from the bytes of a connection as they arrive: the status line,
// the header fields and a body that is delimited by "Content-Length", sent in chunks
// ("Transfer-Encoding: chunked") or runs until the server closes the connection.
//
// Lines end in CR LF (a bare LF is taken too; a bare CR is refused). Names compare without
// regard to case; a repeated field keeps its last value, except that two different
// "Content-Length" values are refused. Interim (1xx) responses are skipped; 204, 304 and 101
// have no body.
//
// Outside input: every line is bounded (the head and the trailer fields together by
// `MaxHeadBytes`), a body by the 32-bit length the response may declare, and anything that is
// not a response this parser understands is reported rather than guessed at.

#include <cstdint>
#include <string>
#include <string_view>

#include "comm/either.h"
#include "comm/http_message.h"

namespace Zuq::Comm {

class HttpResposeParser {
 public:
  static constexpr std::size_t MaxHeadBytes = 64 * 1024;

  // When set, the body goes to this handler piece by piece and the response's `Body` stays
  // empty.
  HttpBodyHandler BodyHandler;

  // Starts a new response (the body handler is kept).
  void Begin();
  void Add(const IO::ByteString& bytes);
  void Add(std::string_view bytes);
  // Works through what was added: the complete response, none while more bytes must arrive,
  // or (left) why the bytes are no response this client can read. After a complete response,
  // the bytes that followed it are ignored until `Begin`.
  Either<std::string, Option<HttpResponse>> Parse();
  // The server closed the connection: the response whose body ran until the close, else none
  // (nothing or only part of a response arrived).
  Option<HttpResponse> Finish();
  // Reads no body and calls no handler: the body reaches `Body` (or the handler) as `Parse`
  // takes it in. Always 0.
  std::int32_t ReadBody() const { return 0; }

 private:
  enum class ParserState {
    ReadLine,     // status line and header fields
    WaitingBody,  // a body of known length
    ChunkSize,
    ChunkData,
    ChunkEnd,  // the line end after a chunk's data
    Trailers,
    UntilClose,
    Done,
  };
  using Result = Either<std::string, Option<HttpResponse>>;

  // The next line without its line end ("\r\n", or a bare "\n"); false while it is incomplete.
  // Fails for a line longer than `limit` or one holding a bare CR.
  bool NextLine(std::size_t limit, std::string_view& line, std::string& failure);
  // Handles one line of the head; false with `failure` set for a malformed one.
  bool HeadLine(std::string_view line, std::string& failure);
  // The head is complete: chooses how the body is delimited.
  bool EndOfHead(std::string& failure);
  // Hands up to `remaining_` buffered bytes to the body (all of them when `all`).
  void TakeBody(bool all);
  Result Complete();

  std::string bytes_;    // received and not yet consumed
  std::size_t pos_ = 0;  // read position in bytes_
  std::size_t headBytes_ = 0;
  int line_ = 0;  // lines of the current head read so far
  std::int64_t contentLength_ = -1;
  std::int64_t remaining_ = 0;  // body or chunk bytes still to come
  std::int64_t bodyLength_ = 0;
  bool chunked_ = false;
  bool hasTransferEncoding_ = false;
  HttpResponse response_;
  ParserState state_ = ParserState::ReadLine;
};

}  // namespace Zuq::Comm
