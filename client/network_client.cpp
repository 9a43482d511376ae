#include "client/network_client.h"

#include <chrono>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "comm/logger.h"
#include "engine/world.h"
#include "foundation/certificates/ca_loader.h"
#include "protocol/responses.h"

namespace ZuqgNetworkClient {

using Zuqg::Protocol::ResponseExtensions;
namespace A = Zuqg::Protocol::Api;

NetworkClientCommon::NetworkClientCommon(NetworkClientOptions options)
    : options_(std::move(options)),
      timers_(options_.timers ? options_.timers : std::make_shared<Zuq::Comm::TimerService>()) {
  loginApi_ = Session::Make<InternalApi::LoginAPI>(options_.sessionClock);
  shared_->rt = Session::Make<InternalApi::RtPacketProcessor>(options_.sessionClock);
  // Position updates and the loss are both queued from the real-time dispatcher thread, so a
  // connection's updates are always handled before its loss.
  std::weak_ptr<util::CallbackQueue> queue = shared_->queue;
  shared_->rt->OnPosUpdate = [queue, this](std::int16_t,
                                           std::vector<Zuqg::Protocol::Multi::FrameUser> users) {
    if (auto target = queue.lock()) {
      target->Post([this, users = std::move(users)] { ApplyPositions(users); });
    }
  };
  shared_->Player()->OnAttached(this);
}

NetworkClientCommon::~NetworkClientCommon() {
  shared_->queue->Close();
  shared_->rtDropHook->Take();
  if (const auto id = shared_->tickTimer.exchange(0); id != 0) timers_->CancelAndWait(id);
  shared_->Player()->OnDetached();
}

void NetworkClientCommon::OnFrame() {
  shared_->queue->Drain();
  routineRunner_.Step();
  shared_->rt->Polling();  // the real-time hello's time-out
}

void NetworkClientCommon::OnDestroyed() {
  // Nothing drains the queue from now on; whatever the sessions still post is dropped.
  shared_->queue->Close();
  shared_->rtDropHook->Take();
  if (const auto id = shared_->tickTimer.exchange(0); id != 0) timers_->Cancel(id);
  std::weak_ptr<InternalApi::RtPacketProcessor> weak = shared_->rt;
  shared_->rt->Disconnect([weak] {
    if (auto rt = weak.lock()) rt->Stop();
  });
  loginApi_->Stop();
}

NetworkView* NetworkClientCommon::GetNetworkView(std::int64_t userId) const {
  return networkViews_.Find(userId);
}

std::vector<std::int64_t> NetworkClientCommon::OthersUserIdList() const {
  std::vector<std::int64_t> ids;
  ids.reserve(networkViews_.InOrder().size());
  for (const auto& view : networkViews_.InOrder()) ids.push_back(view->UserId());
  return ids;
}

// A frame holds the full set of nearby users: known ones are updated, new ones get a view that
// is announced, and those missing lose theirs.
void NetworkClientCommon::ApplyPositions(std::span<const Zuqg::Protocol::Multi::FrameUser> users) {
  networkViews_.Apply(users, [this](NetworkView& made) { OnNetworkViewCreated.Raise(made); });
}

void NetworkClientCommon::InvokeOnRtDisconnected() {
  shared_->Player()->OnDeactivated();
  networkViews_.DeactivateAll();
  OnRtDisconnected.Raise();
}

NetworkClientCommon::RoomContext NetworkClientCommon::MakeRoomContext() {
  return RoomContext{this, shared_, timers_, UseSsl, updateIntervalInMilliseconds, HostNameFormat};
}

void NetworkClientCommon::ConnectToRt(
    const RoomContext& context, const std::string& serverAddress, std::int32_t port,
    const std::vector<std::uint8_t>& rtToken, std::int32_t areaId,
    std::shared_ptr<util::LazyCallback<EnterRoomResult>> callback) {
  const auto& shared = context.shared;
  RtHelloSequence::Create(
      shared->rt, serverAddress, port, context.useSsl,
      shared->useIpv6.load(std::memory_order_acquire), rtToken,
      [context, areaId, callback](const RtHelloSequence::CallbackResponse& hello) {
        if (!ResponseExtensions::IsSuccess(hello.Response)) {
          callback->Invoke(EnterRoomResult{hello.Response, INVALID_ROOM_ID});
          return;
        }
        const auto& shared = context.shared;
        NetworkClientCommon* owner = context.owner;
        // One drop handler per connection: arming again replaces an earlier one.
        std::weak_ptr<DropHook> weakHook = shared->rtDropHook;
        std::weak_ptr<util::CallbackQueue> weakQueue = shared->queue;
        std::weak_ptr<Zuq::Comm::TimerService> weakTimers = context.timers;
        std::atomic<Zuq::Comm::TimerId>* tickTimer = &shared->tickTimer;
        std::weak_ptr<Shared> weakShared = shared;
        shared->rtDropHook->Arm(shared->rt->OnDisconnected, [=] {
          auto hook = weakHook.lock();
          auto state = weakShared.lock();
          if (!hook || !state || !hook->Take()) return;
          const auto id = tickTimer->exchange(0);
          if (auto timers = weakTimers.lock(); timers && id != 0) timers->Cancel(id);
          if (auto queue = weakQueue.lock())
            queue->Post([owner] { owner->InvokeOnRtDisconnected(); });
        });
        // Scene code sees the activation on the main thread, before the room's callback.
        shared->queue->Post([owner] { owner->shared_->Player()->OnActivated(); });
        if (auto timers = context.timers.lock()) {
          std::weak_ptr<InternalApi::RtPacketProcessor> rt = shared->rt;
          const auto period = std::chrono::milliseconds(context.interval);
          const auto id = timers->Schedule(period, period, [rt, weakShared] {
            auto session = rt.lock();
            auto state = weakShared.lock();
            if (!session || !state) return;
            const auto tick = state->Player()->OnTick();
            try {
              session->Tick(tick.Position, tick.Direction, tick.UserState, tick.ExParam);
            } catch (const std::exception& error) {
              Zuq::Comm::Logger::Error("position tick failed: {0}", error.what());
            }
          });
          if (const auto old = shared->tickTimer.exchange(id); old != 0) timers->Cancel(old);
        }
        callback->Invoke(EnterRoomResult{hello.Response, areaId});
      })
      ->Execute();
}

// ---- Own player, views and attachments ----

void NetworkClientCommon::SetNetworkPlayer(std::shared_ptr<NetworkPlayer> player) {
  if (!player) throw std::invalid_argument("the network player must not be none");
  const std::shared_ptr<NetworkPlayer> old = shared_->Player();
  if (old == player) return;
  const bool wasActive = old->IsActive();
  if (wasActive) old->OnDeactivated();
  old->OnDetached();
  {
    std::lock_guard guard(shared_->playerLock);
    shared_->player = player;
  }
  player->OnAttached(this);
  if (wasActive) player->OnActivated();
}

INetworkAttachment* NetworkClientCommon::GetNetworkAttachment(std::int64_t userId) const {
  if (userId == UserId()) return shared_->Player().get();
  return GetNetworkView(userId);
}

Zuq::Engine::TimeSpan NetworkClientCommon::UpdateInterval() const {
  return Zuq::Engine::TimeSpan::FromMilliseconds(updateIntervalInMilliseconds);
}

void NetworkClientCommon::UpdateInterval(Zuq::Engine::TimeSpan interval) {
  const std::int64_t milliseconds = interval.ticks / Zuq::Engine::kTicksPerMillisecond;
  if (milliseconds < 1 || milliseconds > std::numeric_limits<std::int32_t>::max()) {
    throw std::invalid_argument("the update interval must be 1 ms to 2147483647 ms");
  }
  updateIntervalInMilliseconds = static_cast<std::int32_t>(milliseconds);
}

// ---- The spare login session ----

void NetworkClientCommon::ConnectToLogin(std::function<void(bool)> callback) {
  if (UseSsl) Util::CALoader::load();
  loginApi_->UseSSL(UseSsl);
  loginApi_->UseV6(UseIpv6());
  loginApi_->Connect(ServerAddress, ServerPort,
                     GetLazyCallback<bool>(std::move(callback))->AsCallback());
}

void NetworkClientCommon::SetNetworkClock(std::int64_t serverTimeMs) {
  Zuq::Engine::World* world = &this->world();
  networkClock_ = CustomClock::FromMilliseconds(
      serverTimeMs, [world] { return static_cast<float>(world->Time().RealtimeSeconds()); });
}

bool NetworkClientCommon::SetNetworkClockOffset(CustomClock::Ticks offset) {
  if (!networkClock_) return false;
  networkClock_->Offset(offset);
  return true;
}

NetworkClient::NetworkClient(NetworkClientOptions options)
    : NetworkClientCommon(std::move(options)),
      api_(Session::Make<InternalApi::API>(options_.sessionClock)) {
  WirePushes();
}

NetworkClient::~NetworkClient() {
  nrtDropHook_->Take();
}

void NetworkClient::OnFrame() {
  NetworkClientCommon::OnFrame();
  if (loginSequence_) {
    loginSequence_->Polling();
    if (loginSequence_->IsFinished()) loginSequence_.reset();
  }
  api_->Polling();
}

void NetworkClient::OnDestroyed() {
  CloseAfterLeaving(api_);
  NetworkClientCommon::OnDestroyed();
}

void NetworkClient::Login(std::function<void(LoginResult)> callback) {
  if (UseSsl) Util::CALoader::load();
  // What the login's later steps use on the dispatcher threads, taken now: the component itself
  // is reached only through the queue.
  LoginContext context{this,         shared_, api_,
                       nrtDropHook_, UseSsl,  GetLazyCallback<LoginResult>(std::move(callback))};
  auto sequence = LoginSequence::Create(
      ServerAddress, ServerPort, UseSsl, HostNameFormat, Guid, Key, RegionId, LanguageId,
      [context](const LoginSequence::CallbackResponse& outcome) {
        OnLoginOutcome(context, outcome);
      },
      options_.sessionClock);
  sequence->Execute();
  loginSequence_ = std::move(sequence);
}

// On the login session's dispatcher thread.
void NetworkClient::OnLoginOutcome(const LoginContext& context,
                                   const LoginSequence::CallbackResponse& outcome) {
  if (!ResponseExtensions::IsSuccess(outcome.Response) || !outcome.Result) {
    context.callback->Invoke(LoginResult{outcome.Response});
    return;
  }
  const auto& result = *outcome.Result;
  context.shared->useIpv6.store(result.UseIpv6, std::memory_order_release);
  context.shared->userId.store(result.UserId, std::memory_order_release);
  // Queued before the hello starts, so the clock is set before the login's callback runs.
  NetworkClient* owner = context.owner;
  const std::int64_t serverTime = result.ServerTime;
  context.shared->queue->Post([owner, serverTime] { owner->SetNetworkClock(serverTime); });

  ApiHelloSequence::Create(context.api, result.ApiEndpointAddress, result.ApiEndpointPort,
                           context.useSsl, result.UseIpv6, result.ApiToken,
                           [context](const ApiHelloSequence::CallbackResponse& hello) {
                             // Armed whatever the outcome, replacing an earlier arming: one loss,
                             // one event.
                             if (auto hook = context.nrtDropHook.lock()) {
                               std::weak_ptr<DropHook> weakHook = hook;
                               std::weak_ptr<util::CallbackQueue> queue = context.shared->queue;
                               NetworkClient* owner = context.owner;
                               hook->Arm(context.api->OnDisconnected, [weakHook, queue, owner] {
                                 auto taken = weakHook.lock();
                                 auto target = queue.lock();
                                 if (!taken || !target || !taken->Take()) return;
                                 target->Post([owner] { owner->OnNrtDisconnected.Raise(); });
                               });
                             }
                             context.callback->Invoke(LoginResult{hello.Response});
                           })
      ->Execute();
}

void NetworkClient::Login(std::function<void(bool)> callback) {
  Login(std::function<void(LoginResult)>([callback = std::move(callback)](LoginResult result) {
    if (callback) callback(ResponseExtensions::IsSuccess(result.Response));
  }));
}

std::shared_ptr<util::FutureWithOneTypeResult<bool>> NetworkClient::LoginAsFuture() {
  return util::FutureWithOneTypeResult<bool>::Start(
      [this](std::function<void(bool)> done) { Login(std::move(done)); });
}

std::shared_ptr<util::FutureWithOneTypeResult<NetworkClient::LoginResult>>
NetworkClient::LoginAsFuture2() {
  return util::FutureWithOneTypeResult<LoginResult>::Start(
      [this](std::function<void(LoginResult)> done) { Login(std::move(done)); });
}

void NetworkClientCommon::Shutdown(std::function<void()> callback) {
  shared_->rt->Disconnect(std::move(callback));
}

void NetworkClient::Shutdown(std::function<void()> callback) {
  std::weak_ptr<InternalApi::RtPacketProcessor> rt = shared_->rt;
  api_->Disconnect([rt, callback = std::move(callback)] {
    if (auto session = rt.lock()) {
      session->Disconnect(callback);
    } else if (callback) {
      callback();
    }
  });
}

void NetworkClient::EnterRoom(std::int32_t areaId, std::function<void(EnterRoomResult)> callback) {
  auto lazy = GetLazyCallback<EnterRoomResult>(std::move(callback));
  RoomContext context = MakeRoomContext();
  EnterLobbySequence::Create(
      api_, areaId, context.hostNameFormat,
      [context, lazy](const EnterLobbySequence::CallbackResponse& lobby) {
        if (!ResponseExtensions::IsSuccess(lobby.Response) || !lobby.Result) {
          lazy->Invoke(EnterRoomResult{lobby.Response, INVALID_ROOM_ID});
          return;
        }
        ConnectToRt(context, lobby.Result->RtEndpointAddress, lobby.Result->RtEndpointPort,
                    lobby.Result->RtToken, lobby.Result->AreaId, lazy);
      })
      ->Execute();
}

void NetworkClient::EnterRoom(std::int32_t areaId, std::function<void(bool)> callback) {
  EnterRoom(areaId,
            std::function<void(EnterRoomResult)>([callback = std::move(callback)](auto result) {
              if (callback) callback(ResponseExtensions::IsSuccess(result.Response));
            }));
}

std::shared_ptr<util::FutureWithOneTypeResult<bool>> NetworkClient::EnterRoomAsFuture(
    std::int32_t areaId) {
  return util::FutureWithOneTypeResult<bool>::Start(
      [this](std::int32_t area, std::function<void(bool)> done) {
        EnterRoom(area, std::move(done));
      },
      areaId);
}

std::shared_ptr<util::FutureWithOneTypeResult<NetworkClient::EnterRoomResult>>
NetworkClient::EnterRoomAsFuture2(std::int32_t areaId) {
  return util::FutureWithOneTypeResult<EnterRoomResult>::Start(
      [this](std::int32_t area, std::function<void(EnterRoomResult)> done) {
        EnterRoom(area, std::move(done));
      },
      areaId);
}

// Completed on the main thread, after the drop events of the connections this shutdown closed
// (each session raises its loss before its disconnect completes, and both post to the same
// queue): a routine resumed by it never meets one of its own drops later. A client destroyed
// meanwhile no longer drains its queue, so the future completes where the shutdown ends.
std::shared_ptr<util::FutureWithoutResponse> NetworkClient::ShutdownAsFuture() {
  std::weak_ptr<util::CallbackQueue> queue = shared_->queue;
  return util::FutureWithoutResponse::Start([this, queue](std::function<void()> done) {
    Shutdown([queue, done = std::move(done)] {
      const auto target = queue.lock();
      if (target && !target->IsClosed()) {
        target->Post(done);
      } else {
        done();
      }
    });
  });
}

// ---- Matching and leaving a room ----

void NetworkClient::MakeMatch(std::uint8_t matchingGroupId, std::function<void(bool)> callback) {
  auto done = std::make_shared<std::function<void(bool)>>(std::move(callback));
  const auto fail = [done] {
    if (*done) (*done)(false);
  };
  RequestMatching(
      matchingGroupId,
      [this, done, fail](std::shared_ptr<const A::RequestMatchingResponse> matched) {
        if (!matched) return fail();
        EnterRoom(matched->AreaId, std::move(*done));
      },
      [fail](std::shared_ptr<const A::RequestMatchingErrorResponse>) { fail(); });
}

std::shared_ptr<util::FutureWithOneTypeResult<bool>> NetworkClient::MakeMatchAsFuture(
    std::uint8_t matchingGroupId) {
  return util::FutureWithOneTypeResult<bool>::Start(
      [this](std::uint8_t group, std::function<void(bool)> done) {
        MakeMatch(group, std::move(done));
      },
      matchingGroupId);
}

void NetworkClient::LeaveRoom(std::function<void(bool)> callback) {
  // The callback waits for the answer and for the real-time connection to be down, so that a
  // room entered from it does not meet a session still closing (whose connect would fail).
  // Both halves are joined on the main thread.
  struct Leaving {
    std::function<void(bool)> callback;
    std::optional<bool> left;
    bool closed = false;
    void Finish() {
      if (left && closed && callback) std::exchange(callback, nullptr)(*left);
    }
  };
  auto leaving = std::make_shared<Leaving>();
  leaving->callback = std::move(callback);
  LeaveBattle(
      [leaving](std::shared_ptr<const A::LeaveBattleResponse> left) {
        leaving->left = left != nullptr;
        leaving->Finish();
      },
      [leaving](std::shared_ptr<const A::LeaveBattleErrorResponse>) {
        leaving->left = false;
        leaving->Finish();
      });
  // The room ends with the real-time connection, whatever the API server answers; its loss
  // stops the timer, drops the views and raises OnRtDisconnected (queued before the half below).
  std::weak_ptr<util::CallbackQueue> queue = shared_->queue;
  shared_->rt->Disconnect([queue, leaving] {
    if (auto target = queue.lock()) {
      target->Post([leaving] {
        leaving->closed = true;
        leaving->Finish();
      });
    }
  });
}

std::shared_ptr<util::FutureWithOneTypeResult<bool>> NetworkClient::LeaveRoomAsFuture() {
  return util::FutureWithOneTypeResult<bool>::Start(
      [this](std::function<void(bool)> done) { LeaveRoom(std::move(done)); });
}

// ---- Destruction ----

// The API session closes once the server has answered the leave request. A server that never
// answers cannot keep it: the request times out on the session's clock after Timeout seconds,
// found by a poll on the process's timer thread now that no frame polls the session, and the
// session closes then too. A session that is not connected has nothing to leave and ends now.
void NetworkClient::CloseAfterLeaving(const std::shared_ptr<InternalApi::API>& api) {
  if (api->SessionState() != Session::State::Connected) {
    api->Stop();
    return;
  }
  // Held by the leave request's callbacks and the poll, each of which lets go once it is done.
  struct Leaving {
    explicit Leaving(std::shared_ptr<InternalApi::API> session) : api(std::move(session)) {}
    const std::shared_ptr<InternalApi::API> api;
    std::atomic<bool> done{false};
    std::atomic<Zuq::Comm::TimerId> poll{0};
  };
  const auto leaving = std::make_shared<Leaving>(api);
  const auto timers = Zuq::Comm::TimerService::Default();
  // On the dispatcher thread for an answer or a loss, on the timer thread for a time-out.
  const auto close = [leaving, timers](auto) {
    if (leaving->done.exchange(true)) return;
    if (const auto id = leaving->poll.exchange(0); id != 0) timers->Cancel(id);
    // The session is kept until its connection has closed, then ends its threads.
    leaving->api->Disconnect([session = leaving->api] { session->Stop(); });
  };
  api->LeaveBattle(close, close);
  const auto id = timers->Schedule(kLeavePollPeriod, kLeavePollPeriod, [leaving] {
    if (!leaving->done.load()) leaving->api->Polling();
  });
  leaving->poll.store(id);
  // Answered before the poll was stored: the close could not cancel it.
  if (leaving->done.load() && leaving->poll.exchange(0) == id) timers->Cancel(id);
}

}  // namespace ZuqgNetworkClient
