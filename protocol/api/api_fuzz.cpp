// Feeds arbitrary frames to the API decoder: the first byte says request (bit 0 set) or
// response, the rest is the frame (command id, timestamp, status, body), at most one packet of
// 5000 bytes. The decoder may only answer a message, none or a DecodeError; an error twin stops
// after the header; what it decodes encodes again and decodes to the same bytes; and one decode
// allocates in proportion to the bytes it reads, never to a count that the bytes claim.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "protocol/api/api.h"

// Present when a sanitizer runtime is linked: a hook that sees every allocation's size.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace {

using Zuq::Comm::IO::ByteString;
using Zuq::Comm::IO::ByteStringReader;

constexpr std::size_t kPacketLimit = 5000;

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocated{0};

void OnMalloc(const volatile void*, std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) {
    allocated.fetch_add(size, std::memory_order_relaxed);
  }
}
void OnFree(const volatile void*) {}

bool InstallHooks() {
  if (__sanitizer_install_malloc_and_free_hooks != nullptr) {
    __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
  }
  return true;
}

std::shared_ptr<Zuq::Comm::Request> Decode(bool request, ByteStringReader& reader) {
  Zuqg::Protocol::Api::ProtocolDecoder decoder;
  if (request) return decoder.DecodeRequest(reader).GetOrElse(nullptr);
  return decoder.DecodeResponse(reader).GetOrElse(nullptr);
}

bool IsErrorTwin(const Zuq::Comm::Request& message) {
  const auto* info = dynamic_cast<const Zuqg::Protocol::MessageInfo*>(&message);
  if (info == nullptr) std::abort();
  const std::string_view name = info->ClassName();
  return name.size() > 13 && name.substr(name.size() - 13) == "ErrorResponse";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool hooked = InstallHooks();
  (void)hooked;
  if (size == 0 || size - 1 > kPacketLimit) return 0;
  const bool request = (data[0] & 0x01) != 0;
  const ByteString bytes = ByteString::CopyOf(std::span<const std::uint8_t>(data + 1, size - 1));

  ByteStringReader reader(bytes);
  std::shared_ptr<Zuq::Comm::Request> message;
  allocated = 0;
  counting = true;
  try {
    message = Decode(request, reader);
  } catch (const Zuqg::Protocol::DecodeError&) {
  }
  counting = false;
  // Every element decoded stands on at least one byte read, so memory follows the bytes: a few
  // kilobytes for a small frame, never what a hostile count asks for.
  if (allocated > 64 * bytes.Length() + 64 * 1024) std::abort();
  if (!message) {
    if (reader.Position() > bytes.Length()) std::abort();
    return 0;
  }
  if (!request) {
    const auto& response = static_cast<const Zuq::Comm::Response&>(*message);
    if (IsErrorTwin(response) && (response.ResultStatus() == 0 || reader.Position() != 12)) {
      std::abort();  // a twin is a failure and its body is never read
    }
  }
  const ByteString once = message->ToByteString();
  ByteStringReader again(once);
  const auto twice = Decode(request, again);
  if (!twice || again.Length() != 0 || twice->ToByteString() != once) std::abort();
  return 0;
}
