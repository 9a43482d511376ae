// Parses arbitrary page messages (any page in a web view can send one). Parsing must not fail,
// and a parsed message keeps its raw text and names a scheme that holds no "://".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/web/web_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  std::optional<Zuq::Engine::WebViewMessage> message = Zuq::Engine::WebViewMessage::Parse(raw);
  if (message.has_value() != (raw.find("://") != std::string_view::npos)) std::abort();
  if (message && (message->rawMessage != raw || message->scheme.find("://") != std::string::npos)) {
    std::abort();
  }
  if (Zuq::Engine::PercentDecode(raw).size() > raw.size()) std::abort();
  return 0;
}
