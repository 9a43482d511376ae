#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/api_sequences.h"
#include "client/api_session.h"
#include "client/custom_clock.h"
#include "client/login_sequence.h"
#include "client/sequence_outcome.h"
#include "client/util/callback_queue.h"
#include "client/util/client_future.h"
#include "client/util/lazy_callback.h"
#include "client/util/routine_runner.h"
#include "engine/component.h"

namespace ZuqgNetworkClient {

// How a client is built: the clock its sessions measure time-outs on (a fake one in tests).
struct NetworkClientOptions {
  std::shared_ptr<const Session::Clock> sessionClock = Session::Clock::Steady();
};

// The part of the network client that is not about the API server: connection settings, the
// main-thread queue, the server clock and the routine runner.
//
// Threads: every member is used on the main thread only, except what `Shared` holds, which the
// sessions' dispatcher threads reach. Work those threads hand to scene code goes through the
// queue, which only this component drains (OnFrame) and which it closes when it is destroyed, so
// a queued action may use the component.
class NetworkClientCommon : public Zuq::Engine::Component {
 public:
  static constexpr std::int64_t MASTER_BOT_UID = 0;
  static constexpr std::uint8_t REQUEST_CID = 0;
  static constexpr std::uint8_t RESPONSE_CID = 1;
  static constexpr std::int32_t INVALID_ROOM_ID = 0;
  static constexpr std::uint16_t DefaultPort = 12340;

  ~NetworkClientCommon() override;

  // Raised on the main thread.
  std::function<void()> OnNrtDisconnected;
  std::function<void()> OnRtDisconnected;

  // Connection settings, set by the connection flow before Login.
  std::string ServerAddress;
  std::uint16_t ServerPort = DefaultPort;
  bool UseSsl = false;
  std::optional<std::string> HostNameFormat;
  std::vector<std::uint8_t> Guid;
  std::vector<std::uint8_t> Key;
  std::string RegionId;
  std::string LanguageId;

  // Set by the login's result (on a dispatcher thread), read on any thread.
  bool UseIpv6() const { return _shared->useIpv6.load(std::memory_order_acquire); }
  std::int64_t UserId() const { return _shared->userId.load(std::memory_order_acquire); }

  // None until the first login succeeds; set on the main thread before the login's callback.
  const std::optional<CustomClock>& NetworkClock() const { return _networkClock; }

  // Any thread: runs the action on the main thread in a later frame.
  void LazilyExecute(std::function<void()> action) { _shared->queue->Post(std::move(action)); }
  template <class T>
  std::shared_ptr<util::LazyCallback<T>> GetLazyCallback(std::function<void(T)> callback) {
    return util::LazyCallback<T>::Create(_shared->queue, std::move(callback));
  }

  util::RoutineRunner& Routines() { return _routineRunner; }

 protected:
  explicit NetworkClientCommon(NetworkClientOptions options);

  // What the dispatcher threads reach; it outlives the component while they use it.
  struct Shared {
    std::shared_ptr<util::CallbackQueue> queue = std::make_shared<util::CallbackQueue>();
    std::atomic<std::int64_t> userId{0};
    std::atomic<bool> useIpv6{false};
  };

  void OnFrame() override;
  void OnDestroyed() override;

  // Main thread.
  void SetNetworkClock(std::int64_t serverTimeMs);

  const NetworkClientOptions _options;
  const std::shared_ptr<Shared> _shared = std::make_shared<Shared>();

 private:
  std::optional<CustomClock> _networkClock;
  util::RoutineRunner _routineRunner;
};

// The component through which scene code reaches the servers.
class NetworkClient : public NetworkClientCommon {
 public:
  struct LoginResult {
    // Api::GeneralResponse Success when the login and the API hello succeeded; otherwise the
    // failing step's response, or none when a request was left without an answer.
    Session::ResponsePtr Response;
  };

  explicit NetworkClient(NetworkClientOptions options = {});
  ~NetworkClient() override;

  // Main thread. Throws std::invalid_argument for a GUID or key that is not 16 bytes (the
  // callback is then never called). The callback runs on the main thread.
  void Login(std::function<void(LoginResult)> callback);
  void Login(std::function<void(bool)> callback);
  std::shared_ptr<util::FutureWithOneTypeResult<bool>> LoginAsFuture();
  std::shared_ptr<util::FutureWithOneTypeResult<LoginResult>> LoginAsFuture2();

  // Closes the API session, then the real-time session; the callback runs where the last
  // disconnection completes (a dispatcher thread), not on the main thread.
  void Shutdown(std::function<void()> callback);
  std::shared_ptr<util::FutureWithoutResponse> ShutdownAsFuture();

  const std::shared_ptr<InternalApi::API>& API() const { return _api; }

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  struct LoginContext {
    NetworkClient* owner;  // used only by queued actions
    std::shared_ptr<Shared> shared;
    std::shared_ptr<InternalApi::API> api;
    std::weak_ptr<DropHook> nrtDropHook;
    bool useSsl;
    std::shared_ptr<util::LazyCallback<LoginResult>> callback;
  };
  static void OnLoginOutcome(const LoginContext& context,
                             const LoginSequence::CallbackResponse& outcome);

  const std::shared_ptr<InternalApi::API> _api;
  std::shared_ptr<LoginSequence> _loginSequence;  // the attempt under way, polled each frame
  std::shared_ptr<DropHook> _nrtDropHook = std::make_shared<DropHook>();
};

}  // namespace ZuqgNetworkClient
