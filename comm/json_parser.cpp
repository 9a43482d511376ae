/*
 * Turns JSON text into a tree of `JValue`s in two layers: `JsonLexer` groups bytes into tokens
 * with a state machine, and `JsonParser::Parse` pulls one token at a time and keeps the open
 * containers on its own stack instead of recursing. Punctuation travels as its character code;
 * numbers, strings and words travel as `TokenType` values, with their text in `Token()` until the
 * next token is requested. The byte that ends a number or word may belong to the next token, so it
 * stays in `r_` and `woRead_` marks it for reuse. Malformed input raises exceptions, while input
 * that ends between tokens gives none.
 */
#include "comm/json_parser.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "comm/text.h"

namespace Zuq::Comm {

namespace {

// Lies outside the byte range 0 to 255, so the end of input cannot be mistaken for a character.
constexpr int kEnd = -1;
constexpr char32_t kReplacement = 0xFFFD;

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// `kEnd` gives -1 as well, so an escape cut off by the end of input fails like one with a wrong
// letter.
int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text must convert and fit 64 bits: 9223372036854775807 passes, and one more raises
// `FormatError` instead of becoming a double.
std::int64_t ParseInteger(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw FormatError("Invalid JSON integer: " + text);
  }
  return value;
}

// Whether a number the lexer accepted is below 1 in magnitude, by the decimal order of its first
// significant digit (the exponent saturates, so "1e-99999999999999999999" is below one too).
bool IsBelowOne(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = text.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
      digits.remove_prefix(1);
    for (char c : digits) {
      // The cap at each step keeps a long exponent from overflowing; the sign is applied
      // afterwards.
      exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    }
    if (negative) exponent = -exponent;
  }
  // Without a point the units digit is the last of the mantissa, so the point counts as standing
  // right after it.
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return true;  // zero
  // The order of the first significant digit: 0 for the units, -1 for the tenths.
  const auto order = first < point ? static_cast<std::int64_t>(point - first) - 1
                                   : -static_cast<std::int64_t>(first - point);
  // In "0.05e1" the 5 is two places after the point, so -2 + 1 = -1 and the number (0.5) is below
  // one. In "123e-3" the order is 2, and 2 - 3 = -1 gives the same answer for 0.123.
  return order + exponent < 0;
}

// The lexer accepts a point without fraction digits ("1.", "1.e5"); the number reads as if the
// point were not there.
double ParseDouble(std::string text) {
  if (const auto point = text.find('.');
      point != std::string::npos && (point + 1 == text.size() || !IsDigit(text[point + 1]))) {
    text.erase(point, 1);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `from_chars` reports too large and too small with the same error and leaves `value` unchanged,
  // so the magnitude has to decide: "1e-400" becomes zero, while "1e400" goes on to the
  // `FormatError`.
  if (error == std::errc::result_out_of_range && end == text.data() + text.size() &&
      IsBelowOne(text)) {
    // Too small even for a subnormal: it rounds to zero, as every double parser has it.
    return text.front() == '-' ? -0.0 : 0.0;
  }
  if (error != std::errc() || end != text.data() + text.size()) {
    throw FormatError("Invalid JSON number: " + text);
  }
  return value;
}

}  // namespace

// Reads the stream's buffer directly, which leaves the stream's state flags untouched, or else the
// range from `pos_` to `end_`. A stream without a buffer counts as ended.
int JsonLexer::Read() {
  if (stream_) {
    const auto c = stream_->rdbuf() ? stream_->rdbuf()->sbumpc() : std::char_traits<char>::eof();
    return c == std::char_traits<char>::eof() ? kEnd : static_cast<unsigned char>(c);
  }
  return pos_ < end_ ? *pos_++ : kEnd;
}

// `endsRead` counts within one `GetToken` call. The first end of input is handed on so that the
// current state can finish its token. A second one means the state could not, as in an unclosed
// string, and throwing here is what stops the loop.
int JsonLexer::ReadCounted(int& endsRead) {
  const int c = Read();
  if (c == kEnd && ++endsRead == 2) throw GeneralError("Invalid Read(watch dog detected)");
  return c;
}

int JsonLexer::Finish(int token) {
  // The text is marked for clearing, not cleared, so the caller can still read it before the next
  // `GetToken`.
  clearToken_ = true;
  state_ = State::INITIAL;
  return token;
}

// The last byte read starts the next token.
int JsonLexer::Reuse(int token) {
  // In "12]" the bracket ends the number; the next call starts from it in `r_` without reading, so
  // it is not lost.
  woRead_ = true;
  return Finish(token);
}

void JsonLexer::FlushHighSurrogate() {
  if (highSurrogate_ != 0) {
    ExtensionMethods::AppendUtf8(token_, kReplacement);
    highSurrogate_ = 0;
  }
}

void JsonLexer::ReadUnicodeEscape(int& endsRead) {
  char32_t unit = 0;
  for (int k = 0; k < 4; ++k) {
    const int digit = HexValue(ReadCounted(endsRead));
    if (digit < 0) throw InvalidJsonTokenException();
    unit = (unit << 4) | static_cast<char32_t>(digit);
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_ != 0) {
    ExtensionMethods::AppendUtf8(token_,
                                 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
    highSurrogate_ = 0;
    return;
  }
  FlushHighSurrogate();
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    // Nothing is written yet, since the next escape may bring the other half.
    highSurrogate_ = unit;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    ExtensionMethods::AppendUtf8(token_, kReplacement);
  } else {
    ExtensionMethods::AppendUtf8(token_, unit);
  }
}

// Each return goes through `Finish`, directly or by way of `Reuse`, so the following call starts
// in INITIAL again.
int JsonLexer::GetToken() {
  if (clearToken_) {
    token_.clear();
    clearToken_ = false;
  }
  int endsRead = 0;
  for (;;) {
    if (woRead_) {
      woRead_ = false;
    } else {
      r_ = ReadCounted(endsRead);
    }
    const int c = r_;
    switch (state_) {
      case State::INITIAL:
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '-') {
          token_ += '-';
          state_ = State::NUMBER;
        } else if (c == '0') {
          token_ += '0';
          state_ = State::NUMBER2;
        } else if (c >= '1' && c <= '9') {
          token_ += static_cast<char>(c);
          state_ = State::NUMBER3;
        } else if (c == '"') {
          state_ = State::STRING;
          nonAscii_ = false;
        } else if (c == 'f' || c == 'n' || c == 't') {
          token_ += static_cast<char>(c);
          state_ = State::WORD;
        } else {
          // Punctuation, the end of input and bytes that start no token all leave here as their
          // own code; the parser refuses those that do not fit its state.
          if (c != kEnd) token_ += static_cast<char>(c);
          return Finish(c);
        }
        break;
      case State::NUMBER:
        if (c == '0') {
          token_ += '0';
          state_ = State::NUMBER2;
        } else if (c >= '1' && c <= '9') {
          token_ += static_cast<char>(c);
          state_ = State::NUMBER3;
        } else {
          // A minus without a digit comes out as the bare character, which `scalar` has no value
          // for, so the parser refuses it.
          return Reuse('-');
        }
        break;
      case State::NUMBER2:
      case State::NUMBER3:
        // NUMBER2 follows a leading zero and takes no further digit: "01" splits into 0 and 1, and
        // the parser refuses the 1 because a comma or a closing bracket is due.
        if (IsDigit(c) && state_ == State::NUMBER3) {
          token_ += static_cast<char>(c);
        } else if (c == '.') {
          token_ += '.';
          state_ = State::NUMBER4;
        } else if (c == 'e' || c == 'E') {
          token_ += static_cast<char>(c);
          state_ = State::EXP;
        } else {
          return Reuse(TokenType::INTEGER);
        }
        break;
      case State::NUMBER4:
        if (IsDigit(c)) {
          token_ += static_cast<char>(c);
        } else if (c == 'e' || c == 'E') {
          token_ += static_cast<char>(c);
          state_ = State::EXP;
        } else {
          return Reuse(TokenType::DOUBLE);
        }
        break;
      case State::EXP:
        if (c == '+' || c == '-') {
          token_ += static_cast<char>(c);
          state_ = State::EXP2;
        } else if (IsDigit(c)) {
          token_ += static_cast<char>(c);
          state_ = State::EXP3;
        } else {
          throw InvalidJsonTokenException();
        }
        break;
      case State::EXP2:
        if (!IsDigit(c)) throw InvalidJsonTokenException();
        token_ += static_cast<char>(c);
        state_ = State::EXP3;
        break;
      case State::EXP3:
        if (!IsDigit(c)) return Reuse(TokenType::DOUBLE);
        token_ += static_cast<char>(c);
        break;
      case State::STRING:
        if (c == '\\') {
          // A waiting high surrogate is not flushed here, because this escape may be its low half.
          state_ = State::ESC;
        } else if (c == '"') {
          FlushHighSurrogate();
          // Decoded escapes are appended as well-formed UTF-8, so this pass is needed just when
          // raw bytes from 0x80 up were read.
          if (nonAscii_) token_ = ExtensionMethods::SanitizeUtf8(token_);
          return Finish(TokenType::STRING);
        } else if (c != kEnd) {
          FlushHighSurrogate();
          if (c >= 0x80) nonAscii_ = true;
          token_ += static_cast<char>(c);
        }
        break;
      case State::ESC: {
        if (c == 'u') {
          ReadUnicodeEscape(endsRead);
          state_ = State::STRING;
          break;
        }
        char decoded;
        switch (c) {
          case '"':
          case '/':
          case '\\':
            decoded = static_cast<char>(c);
            break;
          case 'b':
            decoded = '\b';
            break;
          case 'f':
            decoded = '\f';
            break;
          case 'n':
            decoded = '\n';
            break;
          case 'r':
            decoded = '\r';
            break;
          case 't':
            decoded = '\t';
            break;
          default:
            throw InvalidJsonTokenException();
        }
        FlushHighSurrogate();
        token_ += decoded;
        state_ = State::STRING;
        break;
      }
      case State::WORD:
        if (c >= 'a' && c <= 'z') {
          token_ += static_cast<char>(c);
          break;
        }
        // The word has run to the first byte that is no lower-case letter, so "nulls" is compared
        // as a whole and refused.
        if (token_ == "true") return Reuse(TokenType::TRUE);
        if (token_ == "false") return Reuse(TokenType::FALSE);
        if (token_ == "null") return Reuse(TokenType::NULL_);
        throw InvalidJsonTokenException();
    }
  }
}

// Reads one object and returns at its closing brace, without reading what follows. Input that ends
// between tokens gives none even while containers are open, as for {"a":1 without the brace.
Option<JValuePtr> JsonParser::Parse() {
  // The open containers, innermost last, and the names of the fields they will be added under.
  std::vector<JValuePtr> containers;
  // Array elements push nothing, so there is one entry for each open object whose field still
  // awaits its value.
  std::vector<std::string> names;
  State state = State::OBJECT;

  auto scalar = [this](int token) -> JValuePtr {
    switch (token) {
      case TokenType::INTEGER:
        return std::make_shared<JInt>(ParseInteger(lexer_.Token()));
      case TokenType::DOUBLE:
        return std::make_shared<JDouble>(ParseDouble(lexer_.Token()));
      case TokenType::STRING:
        return std::make_shared<JString>(lexer_.Token());
      case TokenType::TRUE:
        return std::make_shared<JBool>(true);
      case TokenType::FALSE:
        return std::make_shared<JBool>(false);
      case TokenType::NULL_:
        return std::make_shared<JNull>();
      default:
        return nullptr;
    }
  };
  auto top = [&] { return containers.back().get(); };
  auto popName = [&] {
    std::string name = std::move(names.back());
    names.pop_back();
    return name;
  };
  // Adds `value` to the innermost container; answers the state that follows.
  auto add = [&](JValuePtr value) {
    // In {"a":[1]} the 1 goes into the array. Once the array closes, the object is on top again
    // and takes it under "a", which has waited in `names`.
    if (auto* object = dynamic_cast<JObject*>(top())) {
      object->Add(popName(), std::move(value));
      return State::VALUE2;
    }
    // `open` pushes nothing but `JObject` and `JArray`, so the cast holds for whatever is not an
    // object.
    static_cast<JArray*>(top())->Add(std::move(value));
    return State::ARRAY2;
  };
  auto open = [&](int token) {
    // Checked before the push, so up to `MaxDepth` containers can be open, the root included. This
    // also bounds how deep printing and searching the finished tree recurse.
    if (containers.size() == MaxDepth) throw InvalidJsonFormatException();
    if (token == '{') {
      containers.push_back(std::make_shared<JObject>());
      return State::FIELDS;
    }
    containers.push_back(std::make_shared<JArray>());
    return State::ARRAY;
  };

  for (;;) {
    const int token = lexer_.GetToken();
    if (token == kEnd) return None;
    if (token == '}' || token == ']') {
      // FIELDS and ARRAY are entered after the opening bracket and after a comma alike, so a close
      // is taken in both places. After a name or a colon it is refused.
      const bool closes = token == '}' ? state == State::FIELDS || state == State::VALUE2
                                       : state == State::ARRAY || state == State::ARRAY2;
      if (!closes) throw InvalidJsonFormatException();
      // The states that allow a close are entered with a container open, so `back()` has an
      // element here.
      JValuePtr done = std::move(containers.back());
      containers.pop_back();
      if (containers.empty()) return Option<JValuePtr>(std::move(done));
      state = add(std::move(done));
      continue;
    }
    switch (state) {
      case State::OBJECT:
        if (token != '{') throw InvalidJsonFormatException();
        state = open(token);
        break;
      case State::FIELDS:
        if (token != TokenType::STRING) throw InvalidJsonFormatException();
        names.push_back(lexer_.Token());
        state = State::FIELDS2;
        break;
      case State::FIELDS2:
        if (token != ':') throw InvalidJsonFormatException();
        state = State::VALUE;
        break;
      case State::VALUE:
      case State::ARRAY:
        if (token == '{' || token == '[') {
          state = open(token);
        } else if (JValuePtr value = scalar(token)) {
          state = add(std::move(value));
        } else {
          throw InvalidJsonFormatException();
        }
        break;
      case State::VALUE2:
        if (token != ',') throw InvalidJsonFormatException();
        state = State::FIELDS;
        break;
      case State::ARRAY2:
        if (token != ',') throw InvalidJsonFormatException();
        state = State::ARRAY;
        break;
    }
  }
}

}  // namespace Zuq::Comm
