#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Text is UTF-8 std::string throughout the code. Bytes from outside are never trusted to be
// valid UTF-8: every decoder here turns each invalid sequence into U+FFFD (one per maximal
// invalid subpart) and never throws for bad text.
namespace Zuq::Comm::ExtensionMethods {

// The UTF-8 bytes of `text`; invalid sequences in it are written as U+FFFD (EF BF BD).
std::vector<std::uint8_t> GetBytesUTF8(std::string_view text);
// The text of UTF-8 bytes, invalid sequences replaced by U+FFFD.
std::string GetStringUTF8(std::span<const std::uint8_t> bytes);
// The text's UTF-16 code units, two bytes each, low byte first.
std::vector<std::uint8_t> GetBytes(std::string_view text);
// The text of UTF-16LE bytes (lone surrogates become U+FFFD); throws GeneralError for an odd
// number of bytes.
std::string GetString(std::span<const std::uint8_t> bytes);

// The number of UTF-16 code units of `text` (a character outside the basic plane counts 2).
std::size_t Utf16Length(std::string_view text);
// The first `limit` UTF-16 code units of `text`, as valid UTF-8. A character outside the basic
// plane whose surrogate pair the cut splits becomes U+FFFD (its high half is kept, and a lone
// surrogate is written as the replacement character).
std::string CutUtf16(std::string_view text, std::size_t limit);
// The longest run of whole characters from the start of `text` that takes at most `limit` UTF-16
// code units, as valid UTF-8: a character outside the basic plane that does not fit whole is
// left out, never split.
std::string CutUtf16WholeCharacters(std::string_view text, std::size_t limit);
// CutUtf16(GetStringUTF8(bytes), limit) in one pass.
std::string GetStringUTF8Cut(std::span<const std::uint8_t> bytes, std::size_t limit);
// `text` with every invalid UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

// The code point at text[i] (i < text.size()), advancing i past it; an invalid sequence gives
// U+FFFD and consumes its maximal subpart, at least one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i);
// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF, not a surrogate).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace Zuq::Comm::ExtensionMethods
