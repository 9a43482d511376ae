// Decodes arbitrary bytes as what reaches the client from outside: an encoded token (from a page
// or a link), the same bytes as token JSON, and as a decrypted account record. None may crash
// or throw anything but the record's own format error, and a decoded token always makes a URL
// whose path the token cannot leave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "startup/auth/token.h"
#include "startup/auth/user_information.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  using Auth::Token;
  for (const std::optional<Token>& token :
       {Token::FromBase64EncodedJson(text, Token::AcquirerType::Browser),
        Token::FromJson(text, Token::AcquirerType::WebView)}) {
    if (!token) continue;
    if (token->IV().size() != 16 || token->Text().empty() || token->Text().size() > 512) {
      std::abort();
    }
    constexpr std::string_view kPrefix = "https://h/api/fetch/n/";
    std::optional<std::string> url = token->AuthUrl("h", "n");
    if (!url || !url->starts_with(kPrefix) || !url->ends_with("/1.0")) std::abort();
    std::string_view middle = std::string_view(*url).substr(kPrefix.size());
    middle.remove_suffix(4);
    if (middle.find_first_of("/?# ") != std::string_view::npos) std::abort();
  }
  try {
    UserInformation user = UserInformation::FromJson(text, Token::None());
    if (user.Guid().size() != 16 || user.Key().size() != 16) std::abort();
  } catch (const UserInformationFormatError&) {
  }
  return 0;
}
