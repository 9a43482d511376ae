#include "comm/text.h"

#include <algorithm>

#include "comm/errors.h"

namespace Zuq::Comm::ExtensionMethods {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes the code point at s[i], advancing i. An invalid sequence gives U+FFFD and consumes
// its maximal subpart: the bytes that could still have begun a valid sequence, at least one.
template <class Byte>
char32_t NextCodePoint(const Byte* s, std::size_t size, std::size_t& i) {
  auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t b0 = at(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t need;
  char32_t cp;
  std::uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++i;
    return Replacement;
  }
  ++i;
  for (std::size_t k = 0; k < need; ++k) {
    if (i >= size) return Replacement;
    std::uint8_t b = at(i);
    if (b < lo || b > hi) return Replacement;
    cp = (cp << 6) | (b & 0x3F);
    lo = 0x80, hi = 0xBF;
    ++i;
  }
  return cp;
}

template <class Byte>
std::string Sanitize(const Byte* s, std::size_t size) {
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < size;) AppendUtf8(out, NextCodePoint(s, size, i));
  return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  return NextCodePoint(text.data(), text.size(), i);
}

std::vector<std::uint8_t> GetBytesUTF8(std::string_view text) {
  std::string clean = SanitizeUtf8(text);
  return {clean.begin(), clean.end()};
}

std::string GetStringUTF8(std::span<const std::uint8_t> bytes) {
  return Sanitize(bytes.data(), bytes.size());
}

std::string SanitizeUtf8(std::string_view text) {
  return Sanitize(text.data(), text.size());
}

std::vector<std::uint8_t> GetBytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 2);
  auto unit = [&](char32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = NextCodePoint(text.data(), text.size(), i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

std::string GetString(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) throw GeneralError("odd number of bytes for UTF-16 text");
  std::string out;
  std::size_t n = bytes.size() / 2;
  auto unit = [&](std::size_t k) -> char32_t { return bytes[2 * k] | (bytes[2 * k + 1] << 8); };
  for (std::size_t k = 0; k < n; ++k) {
    char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, Replacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    units += NextCodePoint(text.data(), text.size(), i) >= 0x10000 ? 2 : 1;
  }
  return units;
}

namespace {

// One pass that decodes, mends and cuts, into a buffer reserved for valid text (which never
// grows when cut: at most three bytes per code unit, and no more bytes than it came in).
// A character whose surrogate pair the limit splits becomes U+FFFD, or, with
// `wholeCharacters`, is left out.
template <class Byte>
std::string Cut(const Byte* s, std::size_t size, std::size_t limit, bool wholeCharacters) {
  std::string out;
  out.reserve(limit >= size ? size : std::min(size, 3 * limit));
  std::size_t units = 0;
  for (std::size_t i = 0; i < size && units < limit;) {
    // A run of ASCII, one unit per byte, is copied as it is.
    const std::size_t runEnd = std::min(size, i + (limit - units));
    std::size_t run = i;
    while (run < runEnd && static_cast<std::uint8_t>(s[run]) < 0x80) ++run;
    if (run > i) {
      out.append(reinterpret_cast<const char*>(s + i), run - i);
      units += run - i;
      i = run;
      continue;
    }
    char32_t cp = NextCodePoint(s, size, i);
    std::size_t width = cp >= 0x10000 ? 2 : 1;
    if (units + width > limit) {
      // Only the high surrogate fits: alone it is not text, so it becomes U+FFFD.
      if (!wholeCharacters) AppendUtf8(out, Replacement);
      break;
    }
    AppendUtf8(out, cp);
    units += width;
  }
  return out;
}

}  // namespace

std::string CutUtf16(std::string_view text, std::size_t limit) {
  return Cut(text.data(), text.size(), limit, false);
}

std::string CutUtf16WholeCharacters(std::string_view text, std::size_t limit) {
  return Cut(text.data(), text.size(), limit, true);
}

std::string GetStringUTF8Cut(std::span<const std::uint8_t> bytes, std::size_t limit) {
  return Cut(bytes.data(), bytes.size(), limit, false);
}

}  // namespace Zuq::Comm::ExtensionMethods
