#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/api_sequences.h"
#include "client/api_session.h"
#include "client/client_events.h"
#include "client/custom_clock.h"
#include "client/login_api.h"
#include "client/login_sequence.h"
#include "client/network_client_operations.h"
#include "client/network_player.h"
#include "client/network_view_set.h"
#include "client/rt_session.h"
#include "client/sequence_outcome.h"
#include "client/session_forms.h"
#include "client/util/callback_queue.h"
#include "client/util/client_future.h"
#include "client/util/lazy_callback.h"
#include "client/util/routine_runner.h"
#include "comm/timer_service.h"
#include "engine/component.h"
#include "engine/time.h"
#include "protocol/login/login.h"

namespace ZuqgNetworkClient {

// How a client is built: the clock its sessions measure time-outs on (a fake one in tests).
struct NetworkClientOptions {
  std::shared_ptr<const Session::Clock> sessionClock = Session::Clock::Steady();
  // Runs the position timer; none: the client makes its own on the steady clock.
  std::shared_ptr<Zuq::Comm::TimerService> timers;
};

namespace detail {

// Both forms of each operation of the spare login session (client/session_forms.h), as one base
// of the client.
#define ZQ_SPARE_LOGIN_FORMS(Name, Req, Resp, Err) \
  ZQ_SESSION_FORMS(::Zuqg::Protocol::Login::Ops, LoginAPI, Name, SpareLogin##Name##Forms)
ZUQ_LOGIN_OPERATIONS(ZQ_SPARE_LOGIN_FORMS)
#undef ZQ_SPARE_LOGIN_FORMS

struct NoSpareLoginForms {};
#define ZQ_SPARE_LOGIN_BASE(Name, Req, Resp, Err) , public SpareLogin##Name##Forms<Self>
template <class Self>
struct SpareLoginForms : NoSpareLoginForms ZUQ_LOGIN_OPERATIONS(ZQ_SPARE_LOGIN_BASE) {};
#undef ZQ_SPARE_LOGIN_BASE

}  // namespace detail

// The part of the network client that is not about the API server: connection settings, the
// main-thread queue, the server clock and the routine runner.
//
// Threads: every member is used on the main thread only, except what `Shared` holds, which the
// sessions' dispatcher threads reach. Work those threads hand to scene code goes through the
// queue, which only this component drains (OnFrame) and which it closes when it is destroyed, so
// a queued action may use the component.
class NetworkClientCommon : public Zuq::Engine::Component,
                            public detail::SpareLoginForms<NetworkClientCommon> {
 public:
  static constexpr std::int64_t MASTER_BOT_UID = 0;
  static constexpr std::uint8_t REQUEST_CID = 0;
  static constexpr std::uint8_t RESPONSE_CID = 1;
  static constexpr std::int32_t INVALID_ROOM_ID = 0;
  static constexpr std::uint16_t DefaultPort = 12340;
  using UserPosition = Zuqg::Protocol::Multi::UserPosition;

  ~NetworkClientCommon() override;

  struct EnterRoomResult {
    // MultiAPI::GeneralResponse Success when the room was entered; otherwise the failing step's
    // response, or none.
    Session::ResponsePtr Response;
    std::int32_t AreaId = INVALID_ROOM_ID;
  };

  // Raised on the main thread, to every subscriber in subscription order: a view made for a new
  // nearby user, the end of the API connection after a login's hello, the end of the real-time
  // connection of a room.
  util::Event<NetworkView&> OnNetworkViewCreated;
  util::Event<> OnNrtDisconnected;
  util::Event<> OnRtDisconnected;

  // The position timer's period, applied from the next room entry.
  std::int32_t updateIntervalInMilliseconds = 200;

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
  bool UseIpv6() const { return shared_->useIpv6.load(std::memory_order_acquire); }
  std::int64_t UserId() const { return shared_->userId.load(std::memory_order_acquire); }

  // None until the first login succeeds; set on the main thread before the login's callback.
  const std::optional<CustomClock>& NetworkClock() const { return networkClock_; }
  // Main thread: shifts the server clock's later readings (CustomClock::Offset). False, changing
  // nothing, before the first login; the clock of a later login starts unshifted.
  bool SetNetworkClockOffset(CustomClock::Ticks offset);

  // Any thread: runs the action on the main thread in a later frame.
  void LazilyExecute(std::function<void()> action) { shared_->queue->Post(std::move(action)); }
  template <class T>
  std::shared_ptr<util::LazyCallback<T>> GetLazyCallback(std::function<void(T)> callback) {
    return util::LazyCallback<T>::Create(shared_->queue, std::move(callback));
  }

  util::RoutineRunner& Routines() { return routineRunner_; }

  NetworkPlayer& GetNetworkPlayer() const { return *shared_->player; }
  Zuqg::Protocol::Multi::Float3 PositionOffset() const { return shared_->rt->PositionOffset(); }
  void PositionOffset(const Zuqg::Protocol::Multi::Float3& offset) {
    shared_->rt->PositionOffset(offset);
  }
  bool IsZeroPositionForced() const { return shared_->rt->IsZeroPositionForced(); }
  void IsZeroPositionForced(bool forced) { shared_->rt->IsZeroPositionForced(forced); }
  const std::shared_ptr<InternalApi::RtPacketProcessor>& RtPacketProcessor() const {
    return shared_->rt;
  }

  // Closes the real-time session; the callback runs where that completes (its dispatcher
  // thread). NetworkClient's form closes the API session first.
  virtual void Shutdown(std::function<void()> callback);

  // Main thread: the views of the users of the last frame with positions.
  NetworkView* GetNetworkView(std::int64_t userId) const;
  std::vector<std::int64_t> OthersUserIdList() const;

  // ---- Own player, views and attachments (main thread) ----

  // Replaces the own player: the old one is detached (deactivated first when it was active),
  // the new one attached (and activated when the old one was active). The position timer reads
  // the new one from its next tick. Throws std::invalid_argument for none.
  void SetNetworkPlayer(std::shared_ptr<NetworkPlayer> player);
  // The current views, live: a range of NetworkView& in user id order.
  NetworkViewList NetworkViews() const { return NetworkViewList(networkViews_); }
  // The own player for the own user id, otherwise that user's view, or none.
  INetworkAttachment* GetNetworkAttachment(std::int64_t userId) const;
  std::vector<std::int64_t> GetUserIdList() const { return OthersUserIdList(); }

  // The position timer's period in whole milliseconds; a change applies from the next room.
  // Throws std::invalid_argument for a span under 1 ms or beyond 2^31 - 1 ms.
  Zuq::Engine::TimeSpan UpdateInterval() const;
  void UpdateInterval(Zuq::Engine::TimeSpan interval);

  // A flag for scene code; the client neither sets nor reads it.
  bool IsRtReady = false;

  // ---- The spare login session ----
  //
  // A login session of the component's own, beside the login attempts (each makes a session of
  // its own): scene code may connect it and call the login operations on it. Each operation has
  // the session's arguments (the request's fields, then onSuccess and, when the operation has
  // an error response, onError) and runs its callbacks on the main thread; each ...AsFuture form
  // takes the request's fields and starts the operation at once. The operations are
  // Login, RegisterMyBasicInformation, GetMyBasicInformation, EnterApi and LoginWithServerTime.

  // Connects the spare session to ServerAddress and ServerPort with UseSsl and UseIpv6; the
  // callback runs on the main thread.
  void ConnectToLogin(std::function<void(bool)> callback);
  const std::shared_ptr<InternalApi::LoginAPI>& LoginAPI() const { return loginApi_; }
  // Raised on the spare session's dispatcher thread when its connection ends.
  util::Event<>& OnLoginDisconnected() { return loginApi_->OnDisconnected; }

  // ---- Client-to-client messages ----
  // Main thread: one message received from user `uid` (MASTER_BOT_UID: the master bot), relayed
  // by the API server.
  virtual void DispatchMessage(std::int64_t uid, const std::vector<std::uint8_t>& bs) = 0;

 protected:
  // A message as other clients receive it: REQUEST_CID or RESPONSE_CID, then its own bytes.
  static std::vector<std::uint8_t> Serialize(const Zuq::Comm::Request& req);
  static std::vector<std::uint8_t> Serialize(const Zuq::Comm::Response& res);
  // ---- end of client-to-client messages ----

 protected:
  explicit NetworkClientCommon(NetworkClientOptions options);

  // What the dispatcher threads reach; it outlives the component while they use it.
  struct Shared {
    std::shared_ptr<util::CallbackQueue> queue = std::make_shared<util::CallbackQueue>();
    std::atomic<std::int64_t> userId{0};
    std::atomic<bool> useIpv6{false};
    std::shared_ptr<InternalApi::RtPacketProcessor> rt;
    // The own player; replaced on the main thread, read by the position timer.
    std::shared_ptr<NetworkPlayer> Player() const {
      std::lock_guard guard(playerLock);
      return player;
    }
    mutable std::mutex playerLock;
    std::shared_ptr<NetworkPlayer> player = std::make_shared<NetworkPlayer>();
    std::atomic<Zuq::Comm::TimerId> tickTimer{0};
    std::shared_ptr<DropHook> rtDropHook = std::make_shared<DropHook>();
  };

  // What the room entry's later steps use on the dispatcher threads, taken on the main thread.
  struct RoomContext {
    NetworkClientCommon* owner;  // used only by queued actions
    std::shared_ptr<Shared> shared;
    std::weak_ptr<Zuq::Comm::TimerService> timers;
    bool useSsl;
    std::int32_t interval;
    std::optional<std::string> hostNameFormat;
  };
  RoomContext MakeRoomContext();
  // On a dispatcher thread: the real-time hello, then the start of the room.
  static void ConnectToRt(const RoomContext& context, const std::string& serverAddress,
                          std::int32_t port, const std::vector<std::uint8_t>& rtToken,
                          std::int32_t areaId,
                          std::shared_ptr<util::LazyCallback<EnterRoomResult>> callback);

  void OnFrame() override;
  void OnDestroyed() override;

  // Main thread.
  void SetNetworkClock(std::int64_t serverTimeMs);
  void ApplyPositions(std::span<const Zuqg::Protocol::Multi::FrameUser> users);
  void InvokeOnRtDisconnected();

  const NetworkClientOptions options_;
  const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();

 private:
  std::shared_ptr<InternalApi::LoginAPI> loginApi_;
  std::optional<CustomClock> networkClock_;
  util::RoutineRunner routineRunner_;
  NetworkViewSet networkViews_{this};  // main thread
  std::shared_ptr<Zuq::Comm::TimerService> timers_;
};

// The component through which scene code reaches the servers.
//
// Every API operation comes in two generated forms, from the base NetworkClientOperations
// (client/network_client_operations.h): `GetAreaList(onSuccess, onError)`, whose callbacks run on
// the main thread, and `GetAreaListAsFuture()`, whose future (`GetAreaListFuture`) completes in
// the per-frame step.
class NetworkClient : public NetworkClientCommon,
                      public detail::NetworkClientOperations<NetworkClient> {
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
  // The spare login session's Login (seven arguments) and LoginAsFuture (five) beside the
  // sign-in above.
  using NetworkClientCommon::Login;
  using NetworkClientCommon::LoginAsFuture;

  // Closes the API session, then the real-time session; the callback runs where the last
  // disconnection completes (a dispatcher thread), not on the main thread.
  void Shutdown(std::function<void()> callback) override;
  // Completes on the main thread, after OnNrtDisconnected and OnRtDisconnected of the
  // connections it closed, as LeaveRoom does.
  std::shared_ptr<util::FutureWithoutResponse> ShutdownAsFuture();

  const std::shared_ptr<InternalApi::API>& API() const { return api_; }

  // Main thread: asks the API server for a room (any area when the id is negative), greets the
  // real-time server, activates the player and starts the position timer. The callback runs on
  // the main thread.
  void EnterRoom(std::int32_t areaId, std::function<void(EnterRoomResult)> callback);
  void EnterRoom(std::int32_t areaId, std::function<void(bool)> callback);
  std::shared_ptr<util::FutureWithOneTypeResult<bool>> EnterRoomAsFuture(std::int32_t areaId);
  std::shared_ptr<util::FutureWithOneTypeResult<EnterRoomResult>> EnterRoomAsFuture2(
      std::int32_t areaId);

  // ---- Matching and leaving a room (main thread; callbacks on the main thread) ----

  // Asks the API server to match the user into a room of the group, then enters the area it
  // answers; false when matching is refused or unanswered, else the room entry's outcome.
  void MakeMatch(std::uint8_t matchingGroupId, std::function<void(bool)> callback);
  std::shared_ptr<util::FutureWithOneTypeResult<bool>> MakeMatchAsFuture(
      std::uint8_t matchingGroupId);
  // Asks the API server to leave the room (true when it agrees, false when it refuses or does
  // not answer) and closes the real-time connection at once, without waiting for the answer. The
  // callback runs once both are done, after OnRtDisconnected, so the next room can be entered
  // from it.
  void LeaveRoom(std::function<void(bool)> callback);
  std::shared_ptr<util::FutureWithOneTypeResult<bool>> LeaveRoomAsFuture();

  // ---- Server pushes and client-to-client messages ----
  // Events of the pushes, raised on the main thread during the component's frame step.
  // One per Event row of ZUQ_API_PUSHES, of the row's name.
#define ZQ_CLIENT_EVENT_FIELD(Name, Push, Route) ZQ_CLIENT_EVENT_FIELD_##Route(Name, Push)
#define ZQ_CLIENT_EVENT_FIELD_Event(Name, Push) PushEvent<Zuqg::Protocol::Api::Push> Name;
#define ZQ_CLIENT_EVENT_FIELD_Dispatch(Name, Push)
  ZUQ_API_PUSHES(ZQ_CLIENT_EVENT_FIELD)
#undef ZQ_CLIENT_EVENT_FIELD_Dispatch
#undef ZQ_CLIENT_EVENT_FIELD_Event
#undef ZQ_CLIENT_EVENT_FIELD

  // The event of the Event push row `Push` (a Zuqg::Protocol::Api::Ops type).
  template <class Push>
  requires(Push::kRoute == Zuqg::Protocol::PushRoute::Event) PushEvent<typename Push::Response>
  &PushEventOf();

  // Handlers of received client-to-client messages, read on the main thread; empty: the message
  // is dropped (a request then gets no answer).
#define ZQ_PEER_HANDLER_FIELDS(Name, Req, Res, Err)                   \
  PeerRequestHandler<Protocol::Req, Protocol::Res> On##Req##Received; \
  PeerResponseHandler<Protocol::Res> On##Res##Received;
  ZUQ_PEER_OPERATIONS(ZQ_PEER_HANDLER_FIELDS)
#undef ZQ_PEER_HANDLER_FIELDS
  PeerDataHandler OnUnhandledDataReceived;

  // Relay through the API server; any thread. The outcome reaches nobody: a message sent while
  // the API connection is down is lost.
  void SendToMasterBot(const std::vector<std::uint8_t>& bs);
  void SendToClient(std::int64_t uid, const std::vector<std::uint8_t>& bs);
  void SendToClients(const std::vector<std::int64_t>& uids, const std::vector<std::uint8_t>& bs);

  // SendEchoRequestToMasterBot(req), SendEchoRequestToClient(uid, req),
  // SendEchoRequestToClients(uids, req), and so on for every peer request and response.
#define ZQ_PEER_SENDERS_OF(Msg)                                                              \
  void Send##Msg##ToMasterBot(const Protocol::Msg& m) {                                      \
    SendToMasterBot(Serialize(m));                                                           \
  }                                                                                          \
  void Send##Msg##ToClient(std::int64_t uid, const Protocol::Msg& m) {                       \
    SendToClient(uid, Serialize(m));                                                         \
  }                                                                                          \
  void Send##Msg##ToClients(const std::vector<std::int64_t>& uids, const Protocol::Msg& m) { \
    SendToClients(uids, Serialize(m));                                                       \
  }
#define ZQ_PEER_SENDERS(Name, Req, Res, Err) ZQ_PEER_SENDERS_OF(Req) ZQ_PEER_SENDERS_OF(Res)
  ZUQ_PEER_OPERATIONS(ZQ_PEER_SENDERS)
#undef ZQ_PEER_SENDERS
#undef ZQ_PEER_SENDERS_OF

  // Main thread: decodes the message and hands it to the handler field of its class; a request's
  // answer goes back to the sender. Bytes that end early or do not decode are logged and dropped.
  void DispatchMessage(std::int64_t uid, const std::vector<std::uint8_t>& bs) override;

 protected:
  void SendToMasterBot(const Zuq::Comm::Request& req) {
    SendToMasterBot(Serialize(req));
  }
  void SendToMasterBot(const Zuq::Comm::Response& res) {
    SendToMasterBot(Serialize(res));
  }
  void SendToClient(std::int64_t uid, const Zuq::Comm::Request& req) {
    SendToClient(uid, Serialize(req));
  }
  void SendToClient(std::int64_t uid, const Zuq::Comm::Response& res) {
    SendToClient(uid, Serialize(res));
  }
  void SendToClients(const std::vector<std::int64_t>& uids, const Zuq::Comm::Request& req) {
    SendToClients(uids, Serialize(req));
  }
  void SendToClients(const std::vector<std::int64_t>& uids, const Zuq::Comm::Response& res) {
    SendToClients(uids, Serialize(res));
  }

 private:
  // What the push handlers use on the API dispatcher thread. They never touch the component:
  // the actions they queue run only while it drains its queue, that is while it lives.
  struct PushContext {
    NetworkClient* owner;
    std::weak_ptr<util::CallbackQueue> queue;
    void Post(std::function<void(NetworkClient&)> action) const;
  };
  void WirePushes();
  // Main thread: takes one push where its row routes it.
  template <class Push>
  void Deliver(const std::shared_ptr<const typename Push::Response>& push);
  void SendResponse(std::int64_t uid, const std::shared_ptr<const Zuq::Comm::Response>& response);
  void OnUnhandled(std::int64_t uid, NetworkView* view, const std::vector<std::uint8_t>& bytes);

  Protocol::ClientProtocolDecoder decoder_;
  // ---- end of server pushes and client-to-client messages ----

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

  // How often a destroyed client's API session is polled while its leave request is pending.
  static constexpr std::chrono::milliseconds kLeavePollPeriod{50};
  static void CloseAfterLeaving(const std::shared_ptr<InternalApi::API>& api);

  const std::shared_ptr<InternalApi::API> api_;
  std::shared_ptr<LoginSequence> loginSequence_;  // the attempt under way, polled each frame
  std::shared_ptr<DropHook> nrtDropHook_ = std::make_shared<DropHook>();
};

#define ZQ_CLIENT_EVENT_OF(Name, Push, Route) ZQ_CLIENT_EVENT_OF_##Route(Name, Push)
#define ZQ_CLIENT_EVENT_OF_Event(Name, Push)                     \
  template <>                                                    \
  inline PushEvent<Zuqg::Protocol::Api::Push>&                   \
  NetworkClient::PushEventOf<Zuqg::Protocol::Api::Ops::Name>() { \
    return Name;                                                 \
  }
#define ZQ_CLIENT_EVENT_OF_Dispatch(Name, Push)
ZUQ_API_PUSHES(ZQ_CLIENT_EVENT_OF)
#undef ZQ_CLIENT_EVENT_OF_Dispatch
#undef ZQ_CLIENT_EVENT_OF_Event
#undef ZQ_CLIENT_EVENT_OF

// Both forms of every API operation, down to its session's send step, are compiled once, in one
// of the parts network_client_operations_<part>.cpp; other translation units only call them.
#define ZQ_NETWORK_CLIENT_FORMS_EXTERN(Name, Req, Resp, Err) \
  extern template struct detail::Name##Forms<NetworkClient>;
ZUQ_API_OPERATIONS(ZQ_NETWORK_CLIENT_FORMS_EXTERN)
#undef ZQ_NETWORK_CLIENT_FORMS_EXTERN

}  // namespace ZuqgNetworkClient

// The body of part `Part` of the forms: every row of the operation table explicitly
// instantiated, those of the part with their own arguments, the others as empty classes.
#define ZQ_NETWORK_CLIENT_FORMS_INSTANCE(Name, Req, Resp, Err)                \
  template struct detail::Name##Forms<                                        \
      NetworkClient,                                                          \
      detail::PartArguments<::Zuqg::Protocol::Api::Ops::Name, kFormsPart,     \
                            detail::OperationPartOf(#Name) == kFormsPart>::F, \
      detail::PartArguments<::Zuqg::Protocol::Api::Ops::Name, kFormsPart,     \
                            detail::OperationPartOf(#Name) == kFormsPart>::C>;
#define ZQ_NETWORK_CLIENT_FORMS_PART(Part)                                \
  namespace ZuqgNetworkClient {                                           \
  namespace {                                                             \
  constexpr int kFormsPart = Part;                                        \
  static_assert(kFormsPart >= 0 && kFormsPart < detail::kOperationParts); \
  }                                                                       \
  ZUQ_API_OPERATIONS(ZQ_NETWORK_CLIENT_FORMS_INSTANCE)                    \
  }
