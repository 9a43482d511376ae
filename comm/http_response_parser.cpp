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
  bytes_.clear();
  pos_ = 0;
  headBytes_ = 0;
  line_ = 0;
  contentLength_ = -1;
  remaining_ = 0;
  bodyLength_ = 0;
  chunked_ = false;
  hasTransferEncoding_ = false;
  response_ = HttpResponse{};
  state_ = ParserState::ReadLine;
}

void HttpResposeParser::Add(const IO::ByteString& bytes) {
  for (const auto& part : bytes.Parts()) {
    const auto view = part.View();
    bytes_.append(reinterpret_cast<const char*>(view.data()), view.size());
  }
}

void HttpResposeParser::Add(std::string_view bytes) {
  bytes_.append(bytes);
}

bool HttpResposeParser::NextLine(std::size_t limit, std::string_view& line, std::string& failure) {
  const std::string_view rest = std::string_view(bytes_).substr(pos_);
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
  pos_ += lf + 1;
  return true;
}

bool HttpResposeParser::HeadLine(std::string_view line, std::string& failure) {
  if (line_++ == 0) {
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
    response_.Status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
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
        length > kMaxBody || (contentLength_ >= 0 && contentLength_ != length)) {
      failure = "bad Content-Length";
      return false;
    }
    contentLength_ = length;
  } else if (HttpHeaders::NameEquals(name, "Transfer-Encoding")) {
    hasTransferEncoding_ = true;
    chunked_ = HttpHeaders::NameEquals(LastCoding(value), "chunked");
  }
  response_.Headers.Set(std::string(name), std::string(value));
  return true;
}

bool HttpResposeParser::EndOfHead(std::string& failure) {
  const std::int32_t status = response_.Status;
  if (status >= 100 && status < 200 && status != 101) {
    // An interim response ("100 Continue"): the final one follows.
    const std::size_t pos = pos_;
    const std::string rest = bytes_.substr(pos);
    Begin();
    bytes_ = rest;
    return true;
  }
  if (status == 101 || status == 204 || status == 304) {
    state_ = ParserState::Done;
  } else if (hasTransferEncoding_) {
    if (!chunked_) {
      failure = "unsupported Transfer-Encoding";
      return false;
    }
    state_ = ParserState::ChunkSize;
  } else if (contentLength_ >= 0) {
    remaining_ = contentLength_;
    state_ = ParserState::WaitingBody;
  } else {
    state_ = ParserState::UntilClose;
  }
  return true;
}

void HttpResposeParser::TakeBody(bool all) {
  const std::size_t available = bytes_.size() - pos_;
  const std::size_t count =
      all ? available : static_cast<std::size_t>(std::min<std::int64_t>(remaining_, available));
  if (count == 0) return;
  const IO::ByteString piece = IO::ByteString::CopyOf(std::string_view(bytes_).substr(pos_, count));
  pos_ += count;
  remaining_ -= static_cast<std::int64_t>(count);
  bodyLength_ += static_cast<std::int64_t>(count);
  if (BodyHandler) {
    BodyHandler(piece, HttpBodyContinuityFlag::Contiue);
  } else {
    response_.Body.Add(piece);
  }
}

HttpResposeParser::Result HttpResposeParser::Complete() {
  state_ = ParserState::Done;
  if (BodyHandler) BodyHandler(IO::ByteString(), HttpBodyContinuityFlag::Last);
  return Result::Right(Some(response_));
}

HttpResposeParser::Result HttpResposeParser::Parse() {
  std::string failure;
  std::string_view line;
  const auto fail = [&] { return Result::Left(failure); };
  // A line is incomplete (more must arrive) or, with `failure` set, refused.
  const auto stalled = [&] { return failure.empty() ? Result::Right(None) : fail(); };
  for (;;) {
    switch (state_) {
      case ParserState::ReadLine: {
        const std::size_t start = pos_;
        if (!NextLine(MaxHeadBytes - headBytes_, line, failure)) return stalled();
        headBytes_ += pos_ - start;
        if (line_ > 0 && line.empty()) {
          if (!EndOfHead(failure)) return fail();
          if (state_ == ParserState::Done) return Complete();
        } else if (!HeadLine(line, failure)) {
          return fail();
        }
        break;
      }
      case ParserState::WaitingBody:
        TakeBody(false);
        if (remaining_ > 0) return Result::Right(None);
        return Complete();
      case ParserState::ChunkSize: {
        if (!NextLine(kMaxChunkLine, line, failure)) return stalled();
        const std::string_view digits = Trim(line.substr(0, line.find(';')));
        // from_chars takes a leading minus for a signed type; a chunk size is hex digits only.
        std::int64_t size = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
        if (!AllHexDigits(digits) || digits.size() > 8 || ec != std::errc() ||
            end != digits.data() + digits.size() || size > kMaxBody - bodyLength_) {
          failure = "bad chunk size";
          return fail();
        }
        remaining_ = size;
        state_ = size == 0 ? ParserState::Trailers : ParserState::ChunkData;
        break;
      }
      case ParserState::ChunkData:
        TakeBody(false);
        if (remaining_ > 0) return Result::Right(None);
        state_ = ParserState::ChunkEnd;
        break;
      case ParserState::ChunkEnd:
        if (!NextLine(2, line, failure)) return stalled();
        if (!line.empty()) {
          failure = "chunk data longer than its size";
          return fail();
        }
        state_ = ParserState::ChunkSize;
        break;
      case ParserState::Trailers: {
        // Trailer fields count against the head's limit; their values are not kept.
        const std::size_t start = pos_;
        if (!NextLine(MaxHeadBytes - headBytes_, line, failure)) return stalled();
        headBytes_ += pos_ - start;
        if (line.empty()) return Complete();
        break;
      }
      case ParserState::UntilClose:
        if (bodyLength_ + static_cast<std::int64_t>(bytes_.size() - pos_) > kMaxBody) {
          return Result::Left(std::string("body too long"));
        }
        TakeBody(true);
        bytes_.clear();
        pos_ = 0;
        return Result::Right(None);
      case ParserState::Done:
        return Result::Right(None);
    }
    // Drop what was consumed so the buffer holds only what is still to be read.
    if (pos_ > 4096 && pos_ * 2 > bytes_.size()) {
      bytes_.erase(0, pos_);
      pos_ = 0;
    }
  }
}

Option<HttpResponse> HttpResposeParser::Finish() {
  if (state_ != ParserState::UntilClose) return None;
  TakeBody(true);
  state_ = ParserState::Done;
  if (BodyHandler) BodyHandler(IO::ByteString(), HttpBodyContinuityFlag::Last);
  return Some(response_);
}

}  // namespace Zuq::Comm
