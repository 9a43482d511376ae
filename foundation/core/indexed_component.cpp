#include "foundation/core/indexed_component.h"

#include <array>
#include <string_view>

namespace Util::detail {

namespace {

// The UTF-8 forms of the Unicode white space beyond ASCII: next line, no-break space, ogham
// space, the spaces from en quad to hair space, line and paragraph separators, narrow no-break
// space, medium mathematical space and the ideographic (full-width) space.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

}  // namespace

bool IsBlankId(const std::string& id) {
  std::string_view rest(id);
  while (!rest.empty()) {
    char c = rest.front();
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      rest.remove_prefix(1);
      continue;
    }
    bool wide = false;
    for (std::string_view space : kWideSpaces) {
      if (rest.starts_with(space)) {
        rest.remove_prefix(space.size());
        wide = true;
        break;
      }
    }
    if (!wide) return false;
  }
  return true;
}

}  // namespace Util::detail
