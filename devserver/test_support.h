// Shared pieces of the development server's own tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "devserver/raw_client.h"
#include "devserver/server.h"

namespace Zuq::DevServer::testing {

using namespace std::chrono_literals;

inline Account TestAccount(std::int64_t uid) {
  return MakeTestAccount(uid);
}

inline constexpr std::int64_t kServerTime = 1'700'000'000'123;

inline ServerOptions TestOptions() {
  ServerOptions o;
  o.accounts = {TestAccount(11), TestAccount(12), TestAccount(13)};
  o.server_time_ms = kServerTime;
  o.tick = std::chrono::milliseconds(0);  // frames only on TickNow()
  o.record = true;
  o.areas = {{1, 1000, true}, {2, 1000, false}, {3, 2, false}};
  return o;
}

inline Bytes Cat(std::initializer_list<ByteView> parts) {
  Bytes out;
  for (ByteView p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Le16(std::int16_t v) {
  Writer w;
  w.I16(v);
  return w.Take();
}

inline Bytes Le64(std::int64_t v) {
  Writer w;
  w.I64(v);
  return w.Take();
}

// A signed-in, greeted API connection with its user.
struct ApiUser {
  std::int64_t uid;
  std::unique_ptr<RawClient> api;
};

inline ApiUser Greeted(VenueServer& server, std::int64_t uid) {
  return {uid, RawApiSession(server, TestAccount(uid))};
}

// Sends a request and returns its answer (the first message with the request's command id).
inline ResponseView Call(RawClient& client, std::int16_t command, std::int64_t id,
                         ByteView body = {}) {
  client.SendRequest(command, id, body);
  auto m = client.ReceiveCommand(command, 3s);
  if (!m) throw std::runtime_error("no answer to command " + std::to_string(command));
  return ParseResponse(*m);
}

}  // namespace Zuq::DevServer::testing
