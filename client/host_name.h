#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZuqgNetworkClient {

// The host text of a server address handed out by the login or lobby server: `format` filled with
// the four address bytes as unsigned decimals ({0} to {3}; "{{" and "}}" stand for braces), or
// "{0}.{1}.{2}.{3}" when the format is empty or unset. None when the format cannot be filled (a
// stray brace, an index other than 0 to 3) or the address does not hold four bytes: the caller
// fails its connection instead of connecting somewhere unintended.
std::optional<std::string> FormatHostName(const std::optional<std::string>& format,
                                          const std::vector<std::uint8_t>& address);

}  // namespace ZuqgNetworkClient
