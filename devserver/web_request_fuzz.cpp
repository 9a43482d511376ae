// Outside input of the web role: a request head as a client sends it, and its path as the fetch
// route and the content folder read it. A content path never leaves its folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devserver/web.h"

using namespace Zuq::DevServer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  web::RequestHead head;
  if (web::ParseHead(text, head) == web::HeadState::Ready) {
    if (!head.path.starts_with('/') || head.path.find('?') != std::string::npos) std::abort();
    web::FetchToken(head.path);
    if (head.path.find("/../") != std::string::npos &&
        web::ContentFile("/nonexistent-content", head.path)) {
      std::abort();
    }
  }
  web::FetchToken(text);
  return 0;
}
