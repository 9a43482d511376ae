/*
 * Shortens a type's full name for log lines by cutting it after the last qualifier outside angle
 * brackets.
 */
#include "foundation/core/kind_name.h"

#include "engine/object.h"

namespace Util {

std::string ShortKindName(std::string_view qualified) {
  // The last "::" at template depth 0 starts the kind's own name.
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < qualified.size(); ++i) {
    char c = qualified[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    // "Util::Box<A::B>" gives "Box<A::B>": the inner "::" sits at depth 1 and is passed over.
    if (depth == 0 && c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return std::string(qualified.substr(start));
}

std::string KindName(const std::type_info& type) {
  return ShortKindName(Zuq::Engine::TypeName(type));
}

}  // namespace Util
