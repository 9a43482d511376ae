#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/login_api.h"
#include "client/sequence_outcome.h"

namespace ZuqgNetworkClient {

// One login attempt: a new login session (IPv4, then once over IPv6), LoginWithServerTime with
// the account's GUID and key, EnterApi for the API server's end point and token, then the session
// is closed and its threads end. One outcome reaches the callback, on the login session's
// dispatcher thread (or on the thread that polls the sequence, for a time-out).
class LoginSequence : public std::enable_shared_from_this<LoginSequence> {
 public:
  static constexpr std::uint16_t DefaultPort = 12340;
  static constexpr std::int16_t ApiVersion = 1;

  struct CallbackResponse {
    struct LoginResult {
      std::int64_t UserId = 0;
      std::vector<std::uint8_t> ApiToken;
      std::string ApiEndpointAddress;
      std::int32_t ApiEndpointPort = 0;
      bool UseIpv6 = false;
      std::int64_t ServerTime = 0;  // milliseconds since 1970-01-01 UTC
    };
    Session::ResponsePtr Response;  // none when a request was left without an answer
    std::optional<LoginResult> Result;
  };
  using Callback = std::function<void(const CallbackResponse&)>;

  static std::shared_ptr<LoginSequence> Create(
      std::string serverAddress, std::uint16_t port, bool useSsl,
      std::optional<std::string> hostNameFormat, std::vector<std::uint8_t> guid,
      std::vector<std::uint8_t> key, std::string regionId, std::string languageId,
      Callback callback, std::shared_ptr<const Session::Clock> clock = Session::Clock::Steady());

  // Throws std::invalid_argument "guid is not 16 bytes" or "key is not 16 bytes" (in that order)
  // and does nothing else; otherwise starts connecting. Call once.
  void Execute();

  // Fails a request that has waited longer than the session's time-out (20 s); the outcome then
  // arrives on the calling thread. The client calls it once per frame while the attempt runs.
  void Polling();

  bool IsFinished() const { return outcome_.IsClaimed(); }

 private:
  LoginSequence() = default;

  void OnConnected(bool connected);
  void OnLoginAnswer(const Session::ResponsePtr& response, bool success);
  void OnEnterApiAnswer(const Session::ResponsePtr& response);
  void OnLoginDisconnected();
  void Finish(Session::ResponsePtr response, std::optional<CallbackResponse::LoginResult> result);

  std::shared_ptr<InternalApi::LoginAPI> loginApi_;
  Callback callback_;
  SequenceOutcome outcome_;  // the callback is called at most once
  std::string serverAddress_;
  std::uint16_t port_ = DefaultPort;
  bool useSsl_ = false;
  std::optional<std::string> hostNameFormat_;
  std::vector<std::uint8_t> guid_;
  std::vector<std::uint8_t> key_;
  std::string regionId_;
  std::string languageId_;
  std::shared_ptr<const Session::Clock> clock_;
  bool useIpv6_ = false;  // steps are serialised by the dispatcher (or the poll after it)

  std::mutex mutex_;  // guards loginResponse_, reached from the dispatcher and the poll
  std::shared_ptr<const Zuqg::Protocol::Login::LoginWithServerTimeResponse> loginResponse_;
};

}  // namespace ZuqgNetworkClient
