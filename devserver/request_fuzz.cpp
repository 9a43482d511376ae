// Outside input of the development server: the byte stream a connection delivers (reassembly and
// unwrapping) and the body of every request, given to each role's handler as it arrives.
#include <cstddef>
#include <cstdint>

#include "devserver/wire.h"
#include "devserver/world.h"

using namespace Zuq::DevServer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteView input(data, size);
  FrameReader reader;
  reader.Feed(input);
  try {
    while (reader.Next()) {
    }
  } catch (const FrameError&) {
  }
  if (size == 0) return 0;

  static const ServerOptions options;
  detail::World world(options);
  world.UserFor(11).area = 1;
  world.UserFor(12).api_connection = 2;
  world.parties[11].members = {11, 12};
  world.UserFor(11).party = 11;
  auto login = detail::LoginOperations();
  auto api = detail::ApiOperations();
  std::size_t pick = (data[0] & 0x7F) % (login.size() + api.size());
  const detail::Operation& op = pick < login.size() ? login[pick] : api[pick - login.size()];
  std::int64_t uid = (data[0] & 0x80) ? 11 : 0;
  detail::Call call(world, 1, uid, op.command, 1, input.subspan(1));
  try {
    if (uid != 0 || pick < login.size() || op.command == 1) op.handle(call);
    if (op.error_body) op.error_body(call);
  } catch (const WireError&) {
  }
  return 0;
}
