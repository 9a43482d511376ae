#include "devserver/world.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <stdexcept>

namespace Zuq::DevServer::detail {

namespace {

constexpr std::int16_t kApiVersion = 1;
constexpr std::size_t kStringTwoLimit = 2;

Token RandomToken() {
  Token t;
  if (RAND_bytes(t.data(), static_cast<int>(t.size())) != 1) {
    throw std::runtime_error("no random bytes for a token");
  }
  return t;
}

std::int64_t ServerTimeMs(const ServerOptions& options) {
  if (options.server_time_ms) return *options.server_time_ms;
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Commands 1 and 5: account GUID and key, API version, region and language.
void SignIn(Call& call, bool with_server_time) {
  ByteView guid = call.body.Raw(16);
  ByteView key = call.body.Raw(16);
  std::int16_t api_version = call.body.I16();
  std::string region = call.body.Text(kStringTwoLimit);
  std::string language = call.body.Text(kStringTwoLimit);
  if (api_version != kApiVersion) {
    call.status = kApiVersionUnmatched;
    return;
  }
  const Account* account = call.world.FindAccount(guid, key);
  if (!account) {
    call.status = kAuthorizationFailure;
    call.world.Log("login: sign-in refused (unknown account)");
    return;
  }
  call.connection_uid = account->uid;
  User& user = call.world.UserFor(account->uid);
  if (!account->display_name.empty()) user.name = account->display_name;
  ++call.world.sign_ins;
  call.world.Log("login: user " + std::to_string(account->uid) + " signed in (" + region + "/" +
                 language + ")");
  call.out.I64(account->uid);
  if (with_server_time) call.out.I64(ServerTimeMs(call.world.options));
}

bool RequireSignIn(Call& call) {
  if (call.connection_uid != 0) return true;
  call.status = kAuthorizationFailure;
  return false;
}

void LoginCommand(Call& call) {
  SignIn(call, false);
}
void LoginWithServerTimeCommand(Call& call) {
  SignIn(call, true);
}

void RegisterMyBasicInformation(Call& call) {
  if (!RequireSignIn(call)) return;
  ByteView rest = call.body.rest();
  call.user()->basic_information = Bytes(rest.begin(), rest.end());
}

void GetMyBasicInformation(Call& call) {
  if (!RequireSignIn(call)) return;
  const auto& stored = call.user()->basic_information;
  if (!stored) {
    call.status = kNotFound;
    return;
  }
  call.out.Raw(*stored);
}

void EnterApi(Call& call) {
  if (!RequireSignIn(call)) return;
  Token token = call.world.IssueApiToken(call.connection_uid);
  call.out.Raw(call.world.options.advertised_address).I32(call.world.api_port).Raw(token);
}

constexpr Operation kLoginOperations[] = {
    {1, "Login", Shape::ErrorTwin, LoginCommand},
    {2, "RegisterMyBasicInformation", Shape::HeaderOnly, RegisterMyBasicInformation},
    {3, "GetMyBasicInformation", Shape::ErrorTwin, GetMyBasicInformation},
    {4, "EnterApi", Shape::ErrorTwin, EnterApi},
    {5, "LoginWithServerTime", Shape::ErrorTwin, LoginWithServerTimeCommand},
};

}  // namespace

User& World::UserFor(std::int64_t uid) {
  auto [it, added] = users.try_emplace(uid);
  if (added) {
    it->second.uid = uid;
    it->second.name = "user" + std::to_string(uid);
  }
  return it->second;
}

const Account* World::FindAccount(ByteView guid, ByteView key) const {
  for (const auto& a : accounts) {
    // Compared in constant time, as a login check should be.
    if (CRYPTO_memcmp(a.guid.data(), guid.data(), a.guid.size()) == 0 &&
        CRYPTO_memcmp(a.key.data(), key.data(), a.key.size()) == 0) {
      return &a;
    }
  }
  return nullptr;
}

Token World::IssueApiToken(std::int64_t uid) {
  std::erase_if(api_tokens, [&](const auto& entry) { return entry.second == uid; });
  Token token = RandomToken();
  api_tokens[token] = uid;
  return token;
}

Token World::IssueRtToken(std::int64_t uid, std::int32_t area) {
  std::erase_if(rt_tokens, [&](const auto& entry) { return entry.second.first == uid; });
  Token token = RandomToken();
  rt_tokens[token] = {uid, area};
  return token;
}

const AreaConfig* World::FindArea(std::int32_t id) const {
  for (const auto& a : options.areas) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

std::int32_t World::UsersInArea(std::int32_t area) const {
  return static_cast<std::int32_t>(std::count_if(users.begin(), users.end(), [&](const auto& u) {
    return u.second.area == area && u.second.api_connection != 0;
  }));
}

void Call::Push(std::int64_t uid, std::int16_t cmd, ByteView push_body) {
  Bytes message = ResponseHeader(cmd, 0, 0);
  message.insert(message.end(), push_body.begin(), push_body.end());
  pushes.emplace_back(uid, std::move(message));
}

std::span<const Operation> LoginOperations() {
  return kLoginOperations;
}

const Operation* FindOperation(std::span<const Operation> table, std::int16_t command) {
  for (const auto& op : table) {
    if (op.command == command) return &op;
  }
  return nullptr;
}

Bytes ResponseHeader(std::int16_t command, std::int64_t timestamp, std::int16_t status) {
  Writer w;
  w.I16(command).I64(timestamp).I16(status);
  return w.Take();
}

std::uint16_t FloatToHalf(float value) {
  auto f = std::bit_cast<std::uint32_t>(value);
  auto sign = static_cast<std::uint16_t>((f >> 16) & 0x8000);
  std::uint32_t magnitude = f & 0x7FFFFFFF;
  constexpr std::uint16_t kLargest = 0x7BFF;
  if (magnitude >= 0x7F800000) return static_cast<std::uint16_t>(sign | kLargest);
  int exponent = static_cast<int>(magnitude >> 23) - 127 + 15;
  std::uint32_t mantissa = magnitude & 0x7FFFFF;
  if (exponent >= 31) return static_cast<std::uint16_t>(sign | kLargest);
  std::uint32_t half;
  std::uint32_t rest;
  std::uint32_t halfway;
  if (exponent <= 0) {
    if (exponent < -10) return sign;
    mantissa |= 0x800000;
    int shift = 14 - exponent;
    half = mantissa >> shift;
    rest = mantissa & ((1u << shift) - 1);
    halfway = 1u << (shift - 1);
  } else {
    half = (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13);
    rest = mantissa & 0x1FFF;
    halfway = 0x1000;
  }
  if (rest > halfway || (rest == halfway && (half & 1))) ++half;
  if (half > kLargest) half = kLargest;
  return static_cast<std::uint16_t>(sign | half);
}

}  // namespace Zuq::DevServer::detail
