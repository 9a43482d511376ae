#include "comm/http_response_parser.h"

#include <charconv>
#include <limits>

namespace Zuq::Comm {

namespace {

constexpr std::size_t kMaxChunkLine = 4096;
constexpr std::int64_t kMaxBody = std::numeric_limits<std::int32_t>::max();

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool AllHexDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// The last coding of a Transfer-Encoding value, which decides how the body is delimited.
std::string_view LastCoding(std::string_view value) {
  const auto comma = value.rfind(',');
  return Trim(comma == std::string_view::npos ? value : value.substr(comma + 1));
}

}  // namespace

void HttpResposeParser::Begin() {
  _bytes.clear();
  _pos = 0;
  _headBytes = 0;
  _line = 0;
  _contentLength = -1;
  _remaining = 0;
  _bodyLength = 0;
  _chunked = false;
  _hasTransferEncoding = false;
  _response = HttpResponse{};
  _state = ParserState::ReadLine;
}

void HttpResposeParser::Add(const IO::ByteString& bytes) {
  for (const auto& part : bytes.Parts()) {
    const auto view = part.View();
    _bytes.append(reinterpret_cast<const char*>(view.data()), view.size());
  }
}

void HttpResposeParser::Add(std::string_view bytes) {
  _bytes.append(bytes);
}

bool HttpResposeParser::NextLine(std::size_t limit, std::string_view& line, std::string& failure) {
  const std::string_view rest = std::string_view(_bytes).substr(_pos);
  const auto lf = rest.find('\n');
  if (lf == std::string_view::npos) {
    if (rest.size() > limit) failure = "line too long";
    return false;
  }
  if (lf + 1 > limit) {
    failure = "line too long";
    return false;
  }
  line = rest.substr(0, lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find('\r') != std::string_view::npos) {
    failure = "bare CR in a line";
    return false;
  }
  _pos += lf + 1;
  return true;
}

bool HttpResposeParser::HeadLine(std::string_view line, std::string& failure) {
  if (_line++ == 0) {
    // "HTTP/1.1 200 OK"; the reason phrase may be missing.
    const auto blank = line.find(' ');
    const std::string_view version = line.substr(0, blank);
    std::string_view code =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    code = code.substr(0, code.find(' '));
    if (version.substr(0, 5) != "HTTP/" || code.size() != 3 || !AllDigits(code) || code[0] == '0') {
      failure = "bad status line";
      return false;
    }
    _response.Status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    return true;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return true;  // not a field: ignored
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = Trim(line.substr(colon + 1));
  if (HttpHeaders::NameEquals(name, "Content-Length")) {
    std::int64_t length = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (!AllDigits(value) || ec != std::errc() || end != value.data() + value.size() ||
        length > kMaxBody || (_contentLength >= 0 && _contentLength != length)) {
      failure = "bad Content-Length";
      return false;
    }
    _contentLength = length;
  } else if (HttpHeaders::NameEquals(name, "Transfer-Encoding")) {
    _hasTransferEncoding = true;
    _chunked = HttpHeaders::NameEquals(LastCoding(value), "chunked");
  }
  _response.Headers.Set(std::string(name), std::string(value));
  return true;
}

bool HttpResposeParser::EndOfHead(std::string& failure) {
  const std::int32_t status = _response.Status;
  if (status >= 100 && status < 200 && status != 101) {
    // An interim response ("100 Continue"): the final one follows.
    const std::size_t pos = _pos;
    const std::string rest = _bytes.substr(pos);
    Begin();
    _bytes = rest;
    return true;
  }
  if (status == 101 || status == 204 || status == 304) {
    _state = ParserState::Done;
  } else if (_hasTransferEncoding) {
    if (!_chunked) {
      failure = "unsupported Transfer-Encoding";
      return false;
    }
    _state = ParserState::ChunkSize;
  } else if (_contentLength >= 0) {
    _remaining = _contentLength;
    _state = ParserState::WaitingBody;
  } else {
    _state = ParserState::UntilClose;
  }
  return true;
}

void HttpResposeParser::TakeBody(bool all) {
  const std::size_t available = _bytes.size() - _pos;
  const std::size_t count =
      all ? available : static_cast<std::size_t>(std::min<std::int64_t>(_remaining, available));
  if (count == 0) return;
  const IO::ByteString piece = IO::ByteString::CopyOf(std::string_view(_bytes).substr(_pos, count));
  _pos += count;
  _remaining -= static_cast<std::int64_t>(count);
  _bodyLength += static_cast<std::int64_t>(count);
  if (BodyHandler) {
    BodyHandler(piece, HttpBodyContinuityFlag::Contiue);
  } else {
    _response.Body.Add(piece);
  }
}

HttpResposeParser::Result HttpResposeParser::Complete() {
  _state = ParserState::Done;
  if (BodyHandler) BodyHandler(IO::ByteString(), HttpBodyContinuityFlag::Last);
  return Result::Right(Some(_response));
}

HttpResposeParser::Result HttpResposeParser::Parse() {
  std::string failure;
  std::string_view line;
  const auto fail = [&] { return Result::Left(failure); };
  // A line is incomplete (more must arrive) or, with `failure` set, refused.
  const auto stalled = [&] { return failure.empty() ? Result::Right(None) : fail(); };
  for (;;) {
    switch (_state) {
      case ParserState::ReadLine: {
        const std::size_t start = _pos;
        if (!NextLine(MaxHeadBytes - _headBytes, line, failure)) return stalled();
        _headBytes += _pos - start;
        if (_line > 0 && line.empty()) {
          if (!EndOfHead(failure)) return fail();
          if (_state == ParserState::Done) return Complete();
        } else if (!HeadLine(line, failure)) {
          return fail();
        }
        break;
      }
      case ParserState::WaitingBody:
        TakeBody(false);
        if (_remaining > 0) return Result::Right(None);
        return Complete();
      case ParserState::ChunkSize: {
        if (!NextLine(kMaxChunkLine, line, failure)) return stalled();
        const std::string_view digits = Trim(line.substr(0, line.find(';')));
        // from_chars takes a leading minus for a signed type; a chunk size is hex digits only.
        std::int64_t size = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
        if (!AllHexDigits(digits) || digits.size() > 8 || ec != std::errc() ||
            end != digits.data() + digits.size() || size > kMaxBody - _bodyLength) {
          failure = "bad chunk size";
          return fail();
        }
        _remaining = size;
        _state = size == 0 ? ParserState::Trailers : ParserState::ChunkData;
        break;
      }
      case ParserState::ChunkData:
        TakeBody(false);
        if (_remaining > 0) return Result::Right(None);
        _state = ParserState::ChunkEnd;
        break;
      case ParserState::ChunkEnd:
        if (!NextLine(2, line, failure)) return stalled();
        if (!line.empty()) {
          failure = "chunk data longer than its size";
          return fail();
        }
        _state = ParserState::ChunkSize;
        break;
      case ParserState::Trailers: {
        // Trailer fields count against the head's limit; their values are not kept.
        const std::size_t start = _pos;
        if (!NextLine(MaxHeadBytes - _headBytes, line, failure)) return stalled();
        _headBytes += _pos - start;
        if (line.empty()) return Complete();
        break;
      }
      case ParserState::UntilClose:
        if (_bodyLength + static_cast<std::int64_t>(_bytes.size() - _pos) > kMaxBody) {
          return Result::Left(std::string("body too long"));
        }
        TakeBody(true);
        _bytes.clear();
        _pos = 0;
        return Result::Right(None);
      case ParserState::Done:
        return Result::Right(None);
    }
    // Drop what was consumed so the buffer holds only what is still to be read.
    if (_pos > 4096 && _pos * 2 > _bytes.size()) {
      _bytes.erase(0, _pos);
      _pos = 0;
    }
  }
}

Option<HttpResponse> HttpResposeParser::Finish() {
  if (_state != ParserState::UntilClose) return None;
  TakeBody(true);
  _state = ParserState::Done;
  if (BodyHandler) BodyHandler(IO::ByteString(), HttpBodyContinuityFlag::Last);
  return Some(_response);
}

}  // namespace Zuq::Comm
