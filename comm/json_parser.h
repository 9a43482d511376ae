#pragma once

// A byte-stream tokenizer and a parser that build the JSON value tree from text.
//
// The parser keeps its open containers on explicit stacks and refuses a document nested deeper
// than `MaxDepth` containers: printing, searching and destroying a tree recurse, so an outside
// document must not be able to build one that overflows the call stack. It is lenient where the
// format allows it to be: a trailing comma in an object or array is accepted, and reading stops at
// the end of the top-level value, which must be an object (bytes after it are not read). Text is
// UTF-8: strings arrive intact, escapes of the JSON standard are decoded (surrogate pairs
// included), and an invalid byte sequence or a lone surrogate becomes U+FFFD. Numbers are read
// locale-free; an integer beyond the 64-bit range or a double beyond the double range fails with
// FormatError.

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>

#include "comm/errors.h"
#include "comm/json.h"
#include "comm/option.h"

namespace Zuq::Comm {

// A token that is no JSON token ("1e", "tru", a bad escape).
class InvalidJsonTokenException : public GeneralError {
 public:
  InvalidJsonTokenException() : GeneralError("Invalid JSON token") {}
};

// Tokens in an order that is no JSON document ("{"a":-}", "[1]" at the top level).
class InvalidJsonFormatException : public GeneralError {
 public:
  InvalidJsonFormatException() : GeneralError("Invalid JSON format") {}
};

// The kinds of token `JsonLexer::GetToken` answers; any other token is the code of its single
// character ("{", ":", ...), and -1 is the end of the stream.
struct TokenType {
  enum : int {
    INTEGER = 1001,
    DOUBLE = 1002,
    STRING = 1003,
    TRUE = 1004,
    FALSE = 1005,
    NULL_ = 1006,  // NULL itself is a macro of the language
  };
};

class JsonLexer {
 public:
  // Reads `stream` byte by byte; the stream must outlive the lexer.
  explicit JsonLexer(std::istream& stream) noexcept : stream_(&stream) {}
  // Reads the bytes of `text`, which must outlive the lexer.
  explicit JsonLexer(std::string_view text) noexcept
      : pos_(reinterpret_cast<const std::uint8_t*>(text.data())), end_(pos_ + text.size()) {}
  explicit JsonLexer(std::span<const std::uint8_t> bytes) noexcept
      : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  // The next token's type or character code; -1 at the end of the stream. Throws
  // InvalidJsonTokenException for a malformed token and GeneralError "Invalid Read(watch dog
  // detected)" when the stream ends twice within one token (an unterminated string).
  int GetToken();
  // The current token's text: the number's digits, the string's decoded text, the word or the
  // single character.
  const std::string& Token() const noexcept { return token_; }

 private:
  enum class State {
    INITIAL = 0,
    NUMBER = 1,
    NUMBER2 = 2,
    NUMBER3 = 3,
    NUMBER4 = 4,
    EXP = 5,
    EXP2 = 6,
    EXP3 = 7,
    STRING = 8,
    ESC = 9,
    WORD = 11,
  };

  int Read();
  int ReadCounted(int& endsRead);
  // Decodes the four hex digits after "\u" into the token.
  void ReadUnicodeEscape(int& endsRead);
  void FlushHighSurrogate();
  int Finish(int token);
  int Reuse(int token);

  std::istream* stream_ = nullptr;
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;

  std::string token_;
  int r_ = -1;
  bool woRead_ = false;
  bool clearToken_ = false;
  State state_ = State::INITIAL;
  char32_t highSurrogate_ = 0;  // a "\uD8xx" waiting for its low half
  bool nonAscii_ = false;       // the string holds bytes that must be checked as UTF-8
};

class JsonParser {
 public:
  // The deepest nesting of objects and arrays that `Parse` accepts.
  static constexpr std::size_t MaxDepth = 1000;

  explicit JsonParser(std::istream& stream) noexcept : lexer_(stream) {}
  explicit JsonParser(std::string_view text) noexcept : lexer_(text) {}
  explicit JsonParser(std::span<const std::uint8_t> bytes) noexcept : lexer_(bytes) {}

  // The next top-level object; none when the stream ends before it closes. Throws
  // InvalidJsonTokenException, InvalidJsonFormatException (also for nesting deeper than
  // MaxDepth) or FormatError (a number out of range); the tree built so far is dropped.
  Option<JValuePtr> Parse();

 private:
  enum class State {
    OBJECT = 0,
    FIELDS = 1,
    FIELDS2 = 2,
    VALUE = 3,
    VALUE2 = 4,
    ARRAY = 5,
    ARRAY2 = 6
  };

  JsonLexer lexer_;
};

}  // namespace Zuq::Comm
