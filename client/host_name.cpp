#include "client/host_name.h"

namespace ZuqgNetworkClient {

std::optional<std::string> FormatHostName(const std::optional<std::string>& format,
                                          const std::vector<std::uint8_t>& address) {
  if (address.size() != 4) return std::nullopt;
  const std::string text = format && !format->empty() ? *format : std::string("{0}.{1}.{2}.{3}");
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '}') {
      if (i + 1 < text.size() && text[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      return std::nullopt;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    // "{d}" with one digit 0 to 3 is the only placeholder a host format needs.
    if (i + 2 >= text.size() || text[i + 2] != '}' || text[i + 1] < '0' || text[i + 1] > '3') {
      return std::nullopt;
    }
    out +=
        std::to_string(static_cast<unsigned>(address[static_cast<std::size_t>(text[i + 1] - '0')]));
    i += 2;
  }
  return out;
}

}  // namespace ZuqgNetworkClient
