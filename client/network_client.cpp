#include "client/network_client.h"

#include <chrono>
#include <exception>
#include <utility>

#include "comm/logger.h"
#include "engine/world.h"
#include "foundation/certificates/ca_loader.h"
#include "protocol/responses.h"

namespace ZuqgNetworkClient {

using Zuqg::Protocol::ResponseExtensions;

NetworkClientCommon::NetworkClientCommon(NetworkClientOptions options)
    : _options(std::move(options)),
      _timers(_options.timers ? _options.timers : std::make_shared<Zuq::Comm::TimerService>()) {
  _shared->rt = Session::Make<InternalApi::RtPacketProcessor>(_options.sessionClock);
  // Position updates and the loss are both queued from the real-time dispatcher thread, so a
  // connection's updates are always handled before its loss.
  std::weak_ptr<util::CallbackQueue> queue = _shared->queue;
  _shared->rt->OnPosUpdate = [queue, this](std::int16_t, std::vector<UserPosition> users) {
    if (auto target = queue.lock()) {
      target->Post(
          [this, users = std::move(users)]() mutable { ApplyPositions(std::move(users)); });
    }
  };
  _shared->player->OnAttached(this);
}

NetworkClientCommon::~NetworkClientCommon() {
  _shared->queue->Close();
  _shared->rtDropHook->Take();
  if (const auto id = _shared->tickTimer.exchange(0); id != 0) _timers->CancelAndWait(id);
  _shared->player->OnDetached();
}

void NetworkClientCommon::OnFrame() {
  _shared->queue->Drain();
  _routineRunner.Step();
  _shared->rt->Polling();  // the real-time hello's time-out
}

void NetworkClientCommon::OnDestroyed() {
  // Nothing drains the queue from now on; whatever the sessions still post is dropped.
  _shared->queue->Close();
  _shared->rtDropHook->Take();
  if (const auto id = _shared->tickTimer.exchange(0); id != 0) _timers->Cancel(id);
  std::weak_ptr<InternalApi::RtPacketProcessor> weak = _shared->rt;
  _shared->rt->Disconnect([weak] {
    if (auto rt = weak.lock()) rt->Stop();
  });
}

NetworkView* NetworkClientCommon::GetNetworkView(std::int64_t userId) const {
  const auto found = _networkViews.find(userId);
  return found == _networkViews.end() ? nullptr : found->second.get();
}

std::vector<std::int64_t> NetworkClientCommon::OthersUserIdList() const {
  std::vector<std::int64_t> ids;
  ids.reserve(_networkViews.size());
  for (const auto& entry : _networkViews) ids.push_back(entry.first);
  return ids;
}

// A frame holds the full set of nearby users: known ones are updated, new ones get a view that
// is announced, and those missing lose theirs.
void NetworkClientCommon::ApplyPositions(std::vector<UserPosition> users) {
  std::map<std::int64_t, bool> left;
  for (const auto& entry : _networkViews) left.emplace(entry.first, true);
  for (auto& user : users) {
    const std::int64_t uid = user.Uid;
    if (auto found = _networkViews.find(uid); found != _networkViews.end()) {
      found->second->Update(std::move(user));
      left.erase(uid);
      continue;
    }
    auto view = std::make_unique<NetworkViewInternal>(this, std::move(user));
    NetworkViewInternal& made = *view;
    _networkViews.emplace(uid, std::move(view));
    if (OnNetworkViewCreated) OnNetworkViewCreated(made);
  }
  for (const auto& entry : left) {
    auto found = _networkViews.find(entry.first);
    std::unique_ptr<NetworkViewInternal> view = std::move(found->second);
    _networkViews.erase(found);
    view->Deactivate();
  }
}

void NetworkClientCommon::InvokeOnRtDisconnected() {
  _shared->player->OnDeactivated();
  auto views = std::move(_networkViews);
  _networkViews.clear();
  for (auto& entry : views) entry.second->Deactivate();
  if (OnRtDisconnected) OnRtDisconnected();
}

NetworkClientCommon::RoomContext NetworkClientCommon::MakeRoomContext() {
  return RoomContext{this, _shared, _timers, UseSsl, updateIntervalInMilliseconds, HostNameFormat};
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
        shared->queue->Post([owner] { owner->_shared->player->OnActivated(); });
        if (auto timers = context.timers.lock()) {
          std::weak_ptr<InternalApi::RtPacketProcessor> rt = shared->rt;
          std::weak_ptr<NetworkPlayer> player = shared->player;
          const auto period = std::chrono::milliseconds(context.interval);
          const auto id = timers->Schedule(period, period, [rt, player] {
            auto session = rt.lock();
            auto own = player.lock();
            if (!session || !own) return;
            const auto tick = own->OnTick();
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

void NetworkClientCommon::SetNetworkClock(std::int64_t serverTimeMs) {
  Zuq::Engine::World* world = &this->world();
  _networkClock = CustomClock::FromMilliseconds(
      serverTimeMs, [world] { return static_cast<float>(world->Time().RealtimeSeconds()); });
}

NetworkClient::NetworkClient(NetworkClientOptions options)
    : NetworkClientCommon(std::move(options)),
      _api(Session::Make<InternalApi::API>(_options.sessionClock)) {
  WirePushes();
}

NetworkClient::~NetworkClient() {
  _nrtDropHook->Take();
}

void NetworkClient::OnFrame() {
  NetworkClientCommon::OnFrame();
  if (_loginSequence) {
    _loginSequence->Polling();
    if (_loginSequence->IsFinished()) _loginSequence.reset();
  }
  _api->Polling();
}

void NetworkClient::OnDestroyed() {
  // The API session closes only after the server's answer to the leave request; the session
  // then ends its threads. Not connected, nothing is sent and the session ends at once.
  if (_api->SessionState() == Session::State::Connected) {
    std::weak_ptr<InternalApi::API> weak = _api;
    auto close = [weak] {
      if (auto api = weak.lock()) {
        api->Disconnect([weak] {
          if (auto ended = weak.lock()) ended->Stop();
        });
      }
    };
    // The callbacks keep the session alive until the answer (or the loss) arrives.
    auto api = _api;
    _api->LeaveBattle([api, close](auto) { close(); }, [api, close](auto) { close(); });
  } else {
    _api->Stop();
  }
  NetworkClientCommon::OnDestroyed();
}

void NetworkClient::Login(std::function<void(LoginResult)> callback) {
  if (UseSsl) Util::CALoader::load();
  // What the login's later steps use on the dispatcher threads, taken now: the component itself
  // is reached only through the queue.
  LoginContext context{this,         _shared, _api,
                       _nrtDropHook, UseSsl,  GetLazyCallback<LoginResult>(std::move(callback))};
  auto sequence = LoginSequence::Create(
      ServerAddress, ServerPort, UseSsl, HostNameFormat, Guid, Key, RegionId, LanguageId,
      [context](const LoginSequence::CallbackResponse& outcome) {
        OnLoginOutcome(context, outcome);
      },
      _options.sessionClock);
  sequence->Execute();
  _loginSequence = std::move(sequence);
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
                                 target->Post([owner] {
                                   if (owner->OnNrtDisconnected) owner->OnNrtDisconnected();
                                 });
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

void NetworkClient::Shutdown(std::function<void()> callback) {
  std::weak_ptr<InternalApi::RtPacketProcessor> rt = _shared->rt;
  _api->Disconnect([rt, callback = std::move(callback)] {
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
      _api, areaId, context.hostNameFormat,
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

std::shared_ptr<util::FutureWithoutResponse> NetworkClient::ShutdownAsFuture() {
  return util::FutureWithoutResponse::Start(
      [this](std::function<void()> done) { Shutdown(std::move(done)); });
}

}  // namespace ZuqgNetworkClient
