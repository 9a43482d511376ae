#include "client/network_client.h"

#include <utility>

#include "engine/world.h"
#include "foundation/certificates/ca_loader.h"
#include "protocol/responses.h"

namespace ZuqgNetworkClient {

using Zuqg::Protocol::ResponseExtensions;

NetworkClientCommon::NetworkClientCommon(NetworkClientOptions options)
    : _options(std::move(options)) {}

NetworkClientCommon::~NetworkClientCommon() {
  _shared->queue->Close();
}

void NetworkClientCommon::OnFrame() {
  _shared->queue->Drain();
  _routineRunner.Step();
}

void NetworkClientCommon::OnDestroyed() {
  // Nothing drains the queue from now on; whatever the sessions still post is dropped.
  _shared->queue->Close();
}

void NetworkClientCommon::SetNetworkClock(std::int64_t serverTimeMs) {
  Zuq::Engine::World* world = &this->world();
  _networkClock = CustomClock::FromMilliseconds(
      serverTimeMs, [world] { return static_cast<float>(world->Time().RealtimeSeconds()); });
}

NetworkClient::NetworkClient(NetworkClientOptions options)
    : NetworkClientCommon(std::move(options)),
      _api(Session::Make<InternalApi::API>(_options.sessionClock)) {}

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
  _api->Disconnect(std::move(callback));
}

std::shared_ptr<util::FutureWithoutResponse> NetworkClient::ShutdownAsFuture() {
  return util::FutureWithoutResponse::Start(
      [this](std::function<void()> done) { Shutdown(std::move(done)); });
}

}  // namespace ZuqgNetworkClient
