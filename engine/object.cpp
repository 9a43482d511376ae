/*
 * Makes type names readable through the C++ ABI's demangler, falling back to the raw name.
 */
#include "engine/object.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Zuq::Engine {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status != 0 || demangled == nullptr) return type.name();
  std::string name(demangled);
  // The demangler's buffer comes from malloc.
  std::free(demangled);
  return name;
}

}  // namespace Zuq::Engine
