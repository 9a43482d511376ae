// Formats arbitrary texts (string tables and downloaded texts reach the formatter) with a fixed
// set of arguments. The formatter must not fail, and without any brace the text comes back as
// it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/localization/smart_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Zuq::Engine::FormatArgument;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const FormatArgument arguments[] = {42, -7, 2.5, "text", nullptr, INT64_MIN};
  std::string out = Zuq::Engine::SmartFormat(text, arguments);
  if (text.find_first_of("{}") == std::string_view::npos && out != text) std::abort();
  // Each placeholder gives at most a padded number (64 digits) or an argument's text.
  if (out.size() > 70 * (size + 1)) std::abort();
  return 0;
}
