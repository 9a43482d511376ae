/*
 * Takes the client from a token, the local account or a stored user to a joined room, and handles
 * later server switches, area moves and drops. Entry points return futures and run their work as
 * routines of this component. StartAttempt admits an attempt only from Idle or Failed and records
 * how it ends, while ConnectSequence does the requests in a fixed order. A drop starts its own
 * shutdown routine. The suspension counter decides whether its event is raised at once or kept
 * until the running operation has ended.
 */
#include "startup/connect/connection_manager.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "comm/text.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/async/run_as_future.h"
#include "foundation/constants/client_response.h"
#include "foundation/constants/profile_card_badge.h"
#include "foundation/core/basic_information_extensions.h"
#include "foundation/settings/client_versions.h"
#include "foundation/settings/host_settings.h"
#include "protocol/message.h"
#include "protocol/responses.h"
#include "startup/auth/get_user_information_task.h"
#include "startup/resource_gate/resource_gate.h"

namespace A = Zuqg::Protocol::Api;
using Results = Util::ConnectionManagerResponse;
using Zuq::Engine::Routine;
using Zuqg::Protocol::ResponseExtensions;
using ZuqgNetworkClient::util::FutureExtensions;

namespace {

// For the basic information and the profile card this status means that nothing is stored yet, so
// the connect sequence registers a value instead of failing.
constexpr std::int16_t kNotFound = Zuqg::Protocol::CommonResultStatus::NotFound;
constexpr const char* kNoResultText = "Future に結果が代入されないまま完了しました";

// Relies on the numeric order of ConnectingState: moving a value across these bounds changes what
// SetState and HasReached count as progress.
bool IsWayUp(ConnectingState state) {
  return state >= ConnectingState::Authenticating && state <= ConnectingState::Success;
}

// The cast matches %x and prints a negative mask as its bit pattern, so -1 gives ffffffff. Eight
// digits and the terminator fit the buffer.
std::string Hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
  return text;
}

}  // namespace

// The step a routine runs on every way out: its end, a failure thrown out of it, and a stop
// (which unwinds its frame). What the step itself throws is logged, never let out of the
// unwinding.
class ConnectionManager::EndStep {
 public:
  EndStep(const ConnectionManager& owner, std::function<void()> step)
      : owner_(owner), step_(std::move(step)) {}
  // A copy would run the step a second time.
  EndStep(const EndStep&) = delete;
  EndStep& operator=(const EndStep&) = delete;
  ~EndStep() {
    try {
      step_();
    } catch (...) {
      owner_.LogError(Zuq::Engine::DescribeError(std::current_exception()));
    }
  }

 private:
  const ConnectionManager& owner_;
  std::function<void()> step_;
};

// ---- Lifecycle ----

void ConnectionManager::OnWake() {
  SingletonComponent::OnWake();
  if (!IsRegistered()) return;
  networkClient_ = sceneObject().GetComponent<ZuqgNetworkClient::NetworkClient>();
  if (!networkClient_) {
    LogError("NetworkClient がありません");
    return;
  }
  // Kept beside the plain pointer because OnDestroyed has to find out whether the client still
  // exists.
  networkClientRef_ = networkClient_;
  nrtToken_ = networkClient_->OnNrtDisconnected.Subscribe([this] { OnNrtDisconnected(); });
  rtToken_ = networkClient_->OnRtDisconnected.Subscribe([this] { OnRtDisconnected(); });
  idNotificationToken_ = networkClient_->OnIdNotification.Subscribe(
      [this](const std::shared_ptr<const A::IdNotificationResponse>& notification) {
        OnIdNotification(notification);
      });
}

void ConnectionManager::OnFirstFrame() {
  SingletonComponent::OnFirstFrame();
  if (IsRegistered() && connectsAutomatically) ConnectWithLocalAccountAsFuture();
}

void ConnectionManager::OnDestroyed() {
  // The client may have been destroyed first. The reference is then empty and there is nothing
  // left to unsubscribe from.
  if (auto* client = networkClientRef_.Get()) {
    client->OnNrtDisconnected.Unsubscribe(nrtToken_);
    client->OnRtDisconnected.Unsubscribe(rtToken_);
    client->OnIdNotification.Unsubscribe(idNotificationToken_);
  }
  networkClient_ = nullptr;
  SingletonComponent::OnDestroyed();
}

// ---- Small helpers ----

std::string ConnectionManager::LocalTimeTag() const {
  constexpr std::int64_t kTicksPerDay = 86'400LL * Zuq::Engine::kTicksPerSecond;
  std::int64_t ticks = world().Clock().LocalNowTicks() % kTicksPerDay;
  // The remainder of a negative number is negative in C++. Adding one day keeps the fields in
  // range, so -1 tick becomes the last tick of a day.
  if (ticks < 0) ticks += kTicksPerDay;
  const std::int64_t ms = ticks / Zuq::Engine::kTicksPerMillisecond;
  char text[24];
  // For 45,296,007 ms the parts are 12 hours, 34 minutes, 56 seconds and 7 ms, printed as
  // [12:34:56.007].
  std::snprintf(text, sizeof text, "[%02d:%02d:%02d.%03d]", static_cast<int>(ms / 3'600'000),
                static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60),
                static_cast<int>(ms % 1000));
  return text;
}

void ConnectionManager::LogInfo(std::string_view text) const {
  world().Log().Info(LocalTimeTag() + " " + std::string(text));
}
void ConnectionManager::LogWarning(std::string_view text) const {
  world().Log().Warning(LocalTimeTag() + " " + std::string(text));
}
void ConnectionManager::LogError(std::string_view text) const {
  world().Log().Error(LocalTimeTag() + " " + std::string(text));
}

// Success and HalfDisconnected are refused as well, so a connected client has to be brought to
// Idle before a new attempt, as SwitchServerRoutine does.
bool ConnectionManager::AcceptsEntry() const {
  return connectingState_ == ConnectingState::Idle || connectingState_ == ConnectingState::Failed;
}

// Lets a refused call return a future that is already complete, so callers wait on it like on any
// other.
Util::Future<ConnectionManager::Response> ConnectionManager::Completed(Response response) {
  Util::FutureInternal<Response> future;
  future.Complete(std::move(response));
  return future;
}

void ConnectionManager::SetState(::ConnectingState state) {
  // An attempt a drop cut (its requests fail at once from then on) must not make the state look
  // like progress.
  if (IsWayUp(state) && attemptRunning_ && attemptCutByDrop_) return;
  connectingState_ = state;
  // The highest state only rises, which lets HasReached answer for steps the attempt passed before
  // it fell back.
  if (attemptRunning_ && IsWayUp(state) && state > attempt_.highestState) {
    attempt_.highestState = state;
  }
}

// Has to run before the attempt's first SetState. A cut flag left from the last attempt would
// otherwise make SetState ignore the new one's progress.
void ConnectionManager::BeginAttempt() {
  attempt_ = AttemptStatus{};
  attemptRunning_ = true;
  attemptCutByDrop_ = false;
}

void ConnectionManager::SetCurrentAreaServerInfo(AreaServerInfo info) {
  // The old value moves out first, since the next line overwrites it. On the first entry
  // previousAreaServerInfo_ stays empty.
  previousAreaServerInfo_ = std::move(currentAreaServerInfo_);
  currentAreaServerInfo_ = std::move(info);
}

std::int32_t ConnectionManager::CurrentAreaId() const {
  if (!currentAreaServerInfo_) throw std::logic_error("there is no current area server");
  return currentAreaServerInfo_->AreaId;
}

bool ConnectionManager::HasReached(::ConnectingState state) const {
  // States outside the way up count only while they are current. For the others an attempt's peak
  // counts too, so one that passed LoggingIn and ended in Failed has still reached LoggingIn.
  if (!IsWayUp(state)) return connectingState_ == state;
  if (IsWayUp(connectingState_) && connectingState_ >= state) return true;
  return attempt_.highestState >= state;
}

std::optional<std::string> ConnectionManager::KavuToken() const {
  if (!userInformation_) return std::nullopt;
  return userInformation_->KavuToken();
}

std::optional<bool> ConnectionManager::IsAdministrator() const {
  if (!userInformation_) return std::nullopt;
  return userInformation_->IsAdministrator();
}

bool ConnectionManager::SetAdministrator(bool value) {
  if (!userInformation_) return false;
  userInformation_->SetIsAdministrator(value);
  return true;
}

// ---- Entry points ----

Util::Future<ConnectionManager::Response> ConnectionManager::StartAttempt(
    std::function<Routine(Util::FutureInternal<Response>)> body) {
  // Refused before BeginAttempt, so a rejected call leaves the record of the running or last
  // attempt untouched.
  if (!AcceptsEntry()) return Completed(Results::IllegalOperationError());
  BeginAttempt();
  return Util::RunAsFuture(
      this, Response(Results::ConnectUnknownError()),
      [this, body = std::move(body)](Util::FutureInternal<Response> result) -> Routine {
        // The attempt's own frame: whichever way it ends, the attempt ends with it.
        return [](ConnectionManager* self, Util::FutureInternal<Response> r,
                  Routine inner) -> Routine {
          // Set up before the first wait, so a stop while an old shutdown is awaited also
          // completes the future. The result is copied into the record last, when one is certain
          // to exist.
          EndStep end(*self, [self, r]() mutable {
            if (!r.IsComplete()) {
              self->LogError(kNoResultText);
              r.Complete(Results::ConnectUnknownError());
            }
            if (self->connectingState_ != ConnectingState::Success) {
              self->SetState(ConnectingState::Failed);
            }
            self->attemptRunning_ = false;
            self->attempt_.ended = true;
            self->attempt_.result = r.Result();
          });
          // An attempt accepted while the shutdown of an earlier drop still runs starts once it
          // has ended, so that shutdown cannot cut the new connection.
          if (self->dropShutdownRunning_) {
            // Leaves Idle or Failed at once, so AcceptsEntry turns away a second attempt during
            // the wait. The case arises when an attempt cut by a drop has failed while its
            // shutdown is still going.
            self->SetState(ConnectingState::Authenticating);
            while (self->dropShutdownRunning_) co_await Zuq::Engine::NextFrame{};
          }
          co_await std::move(inner);
        }(this, result, body(result));
      });
}

Util::Future<ConnectionManager::Response> ConnectionManager::ConnectWithTokenAsFuture(
    std::string encodedAuthToken, Auth::Token::AcquirerType acquirerType) {
  return StartAttempt([this, token = std::move(encodedAuthToken),
                       acquirerType](Util::FutureInternal<Response> result) {
    return TokenEntryRoutine(std::move(result), token, acquirerType);
  });
}

Routine ConnectionManager::TokenEntryRoutine(Util::FutureInternal<Response> result,
                                             std::string encodedAuthToken,
                                             Auth::Token::AcquirerType acquirerType) {
  auto acquisition = AcquireUserInformationAsFuture(std::move(encodedAuthToken), acquirerType);
  co_await acquisition;
  // The acquisition has already set Failed on its way out. Its response is passed on so that the
  // caller can tell a bad token from missing user information.
  if (acquisition.Result() != Results::Success()) {
    result.Complete(acquisition.Result());
    co_return;
  }
  co_await ConnectSequence(result);
}

Util::Future<ConnectionManager::Response> ConnectionManager::ConnectWithLocalAccountAsFuture() {
  return StartAttempt([this](Util::FutureInternal<Response> result) -> Routine {
    // The inner lambda captures nothing and gets its values as parameters, because parameters are
    // copied into the coroutine frame. Captures live in the closure object, which may be gone when
    // the routine resumes.
    return [](ConnectionManager* self, Util::FutureInternal<Response> r) -> Routine {
      self->SetState(ConnectingState::Authenticating);
      const auto* hosts = Util::HostSettings::Singleton();
      // Tested before userInformation_ is replaced, so a refused local login leaves the earlier
      // record in place.
      if (!hosts || !Auth::LocalAccountAllowed(hosts->LoginHost())) {
        self->LogError("ローカルアカウントはループバックのログインサーバーにだけ接続できます");
        r.Complete(Results::UserInformationError());
        co_return;
      }
      self->userInformation_ = ::UserInformation::GetLocalUserInformation(self->world());
      co_await self->ConnectSequence(r);
    }(this, std::move(result));
  });
}

Util::Future<ConnectionManager::Response> ConnectionManager::ReconnectAsFuture() {
  return StartAttempt([this](Util::FutureInternal<Response> result) -> Routine {
    // Uses the user information already stored and asks for no token. With none stored,
    // ConnectSequence ends in UserInformationError.
    SetState(ConnectingState::Authenticating);
    return ConnectSequence(std::move(result));
  });
}

Util::Future<ConnectionManager::Response> ConnectionManager::AcquireUserInformationAsFuture(
    std::string encodedAuthToken, Auth::Token::AcquirerType acquirerType) {
  // Goes around StartAttempt, so it neither checks AcceptsEntry nor begins a new attempt record.
  // That is what lets TokenEntryRoutine run it inside its own attempt.
  return Util::RunAsFuture(this, Response(Results::ConnectUnknownError()),
                           [this, token = std::move(encodedAuthToken),
                            acquirerType](Util::FutureInternal<Response> result) {
                             return AcquisitionRoutine(std::move(result), token, acquirerType);
                           });
}

Routine ConnectionManager::AcquisitionRoutine(Util::FutureInternal<Response> result,
                                              std::string encodedAuthToken,
                                              Auth::Token::AcquirerType acquirerType) {
  EndStep end(*this, [this, result]() mutable {
    if (!result.IsComplete()) {
      LogError(kNoResultText);
      result.Complete(Results::ConnectUnknownError());
    }
    // Only a failure moves the state. After a success it stays as it is, for ConnectSequence to
    // carry on from.
    if (result.Result() != Results::Success()) SetState(ConnectingState::Failed);
  });
  SetState(ConnectingState::Authenticating);
  const auto token = Auth::Token::FromBase64EncodedJson(encodedAuthToken, acquirerType);
  if (!token) {
    LogWarning("認証トークンを解読できませんでした");
    result.Complete(Results::TokenDecodeError());
    co_return;
  }
  const auto* hosts = Util::HostSettings::Singleton();
  if (!hosts) {
    LogError("HostSettings がないため、ユーザー情報を取得できません");
    result.Complete(Results::UserInformationError());
    co_return;
  }
  LogInfo("ユーザー情報を取得しています");
  Auth::GetUserInformationTask task(world(), hosts->ApiHost(), *token);
  co_await task;
  // A task that reports no error but has no result counts as failed too, because the result is
  // dereferenced below.
  if (task.IsError() || !task.Result()) {
    LogWarning("ユーザー情報を取得できませんでした: " + task.Error().value_or(""));
    result.Complete(Results::UserInformationError());
    co_return;
  }
  userInformation_ = *task.Result();
  auto& localization = Zuq::Engine::Localization::Of(world());
  for (const auto& locale : localization.Locales()) {
    // The first locale with the server's language code is selected. Without a match the current
    // locale stays.
    if (locale.code != userInformation_->Server().Lang) continue;
    localization.SelectLocale(locale.code);
    LogInfo("ロケールを " + locale.code + " にしました");
    break;
  }
  // Completed last, so whoever waits on the future finds the user information and the locale
  // already in place.
  result.Complete(Results::Success());
}

std::shared_ptr<ZuqgNetworkClient::NetworkClient::AddMyBadgeFuture>
ConnectionManager::AddMyBadgeAsFutureWrapper(std::int32_t bits) {
  using Future = ZuqgNetworkClient::NetworkClient::AddMyBadgeFuture;
  // The answer may arrive after this component is gone. The reference is then empty, the mask is
  // left alone and the caller's callback still runs.
  Zuq::Engine::Ref<ConnectionManager> self = this;
  if (!networkClient_) {
    return Future::Start(
        [](std::function<void(std::shared_ptr<const A::AddMyBadgeResponse>)> done) {
          // A null response ends the request, so a caller that waits on it does not hang for lack
          // of a client.
          done(nullptr);
        });
  }
  return Future::Start(
      [this, self](std::int32_t added,
                   std::function<void(std::shared_ptr<const A::AddMyBadgeResponse>)> done) {
        networkClient_->AddMyBadge(
            added, [self, added,
                    done = std::move(done)](std::shared_ptr<const A::AddMyBadgeResponse> response) {
              // Only bits the server took: a refused addition must not show on the card.
              if (auto* owner = self.Get(); owner && ResponseExtensions::IsSuccess(response)) {
                // With 0x5 held and 0x2 added the mask becomes 0x7. Adding a bit that is already
                // set changes nothing.
                owner->badgesBitMask_ |= added;
              }
              done(std::move(response));
            });
      },
      bits);
}

// ---- The connect sequence ----

Routine ConnectionManager::ConnectSequence(Util::FutureInternal<Response> result) {
  // Comes before the end step is set up, because that step resumes: each resume needs its own
  // suspension. A drop from here on is kept as owed and not raised in the middle of the sequence.
  SuspendDisconnectionHandling();
  EndStep end(*this, [this, result]() mutable {
    // The result and the state first, so that a listener of the disconnection event the resume
    // may raise sees the attempt over.
    if (!result.IsComplete()) {
      LogError(kNoResultText);
      result.Complete(Results::ConnectUnknownError());
    }
    if (connectingState_ != ConnectingState::Success) SetState(ConnectingState::Failed);
    ResumeDisconnectionHandling();
  });
  if (!userInformation_) {
    LogError("UserInformation がないため接続できません");
    result.Complete(Results::UserInformationError());
    co_return;
  }
  // Returns without a result on purpose of the end step, which logs that and completes with
  // ConnectUnknownError. The missing host settings below take the same way out.
  if (!networkClient_) co_return;
  auto& client = *networkClient_;
  // A copy: the record may be deleted while the sequence waits.
  const ::UserInformation user = *userInformation_;
  client.Guid = user.Guid();
  client.Key = user.Key();
  client.PositionOffset({0, 0, 0});

  // This step only writes the consent to the log and waits for nothing.
  SetState(ConnectingState::EnsuringAppTrackingTransparency);
  LogInfo(std::string("同意状況: 広告 ") +
          (user.ConsentDetails().IsAdvertisementAvailable() ? "あり" : "なし") + "、トラッキング " +
          (user.ConsentDetails().IsTrackingAvailable() ? "あり" : "なし"));

  SetState(ConnectingState::LoggingIn);
  const auto* hosts = Util::HostSettings::Singleton();
  if (!hosts) {
    LogError("HostSettings がないため接続できません");
    co_return;
  }
  const Util::HostSettings::GameServerHostEntry loginHost = hosts->LoginHost();
  client.ServerAddress = loginHost.address;
  client.ServerPort = loginHost.port;
  client.UseSsl = loginHost.useSsl;
  client.RegionId = user.Server().Region;
  // The language sent to the server follows the region, while the display locale was chosen from
  // the server's Lang.
  client.LanguageId = ConnectionRecords::LanguageOfRegion(user.Server().Region);
  client.HostNameFormat = loginHost.hostDomainFormat.empty()
                              ? std::nullopt
                              : std::optional<std::string>(loginHost.hostDomainFormat);
  LogInfo("ログインサーバー " + loginHost.address + ":" + std::to_string(loginHost.port) +
          " にログインします");

  const auto login = client.LoginAsFuture2();
  co_await login;
  // A refused request hands its own response to the caller unchanged, and the end step then turns
  // the state to Failed. The later requests follow the same pattern.
  if (!ResponseExtensions::IsSuccess(login->Response().Response)) {
    result.Complete(login->Response().Response);
    co_return;
  }
  const std::int64_t userId = client.UserId();
  LogInfo("ログインしました。ユーザー ID: " + std::to_string(userId));

  const auto version = client.GetVersionAsFuture();
  co_await version;
  if (!FutureExtensions::IsSuccess(version)) {
    result.Complete(version->Response());
    co_return;
  }
  // Checked before the first action record and the first update request, so an outdated client
  // registers nothing in this sequence.
  if (Util::ClientVersions::Singleton().IsUpdateRequired(*version->SuccessResponse())) {
    LogWarning("新しいバージョンのクライアントが必要です");
    result.Complete(Results::UpdateRequiredError());
    co_return;
  }
  // Not waited for: a slow or failed log record neither delays nor fails the connection.
  RecordAction(ActionId::Login, ConnectionRecords::LoginRemark());

  SetState(ConnectingState::EnsuringExternalResources);
  const auto gate = ResourceGate::EnsureResourceDownloadedAsFuture("Essentials");
  co_await gate;
  if (!gate.Result()) {
    LogError("外部リソースが取得できませんでした");
    result.Complete(Results::ResourceDownloadError());
    co_return;
  }

  SetState(ConnectingState::ArrangingBasicInformation);
  // Basic information is looked up in up to three places: the BasicInformation2 record, then the
  // BasicInformation record, then the user's own data. The last two are reached only through
  // NotFound and always lead to a registration as BasicInformation2.
  bool mustRegister = false;
  const auto basic2 = client.GetUserBasicInformation2AsFuture(userId);
  co_await basic2;
  if (FutureExtensions::IsSuccess(basic2)) {
    A::BasicInformation2 kept;
    // The call returns whether the server's record has to be updated and fills kept with the value
    // to hold and send.
    mustRegister = user.UpdateBasicInformation2(basic2->SuccessResponse()->Info, kept);
    basicInformation2_ = kept;
    if (!mustRegister) LogInfo("外見情報の更新はありません");
  } else if (basic2->ResultStatus() == kNotFound) {
    const auto basic = client.GetUserBasicInformationAsFuture(userId);
    co_await basic;
    if (FutureExtensions::IsSuccess(basic)) {
      A::BasicInformation2 kept;
      // The return value is not needed here, because this branch registers in any case: the server
      // has no BasicInformation2 record yet.
      user.UpdateBasicInformation2(
          Util::BasicInformationExtensions::ToBasicInformation2(basic->SuccessResponse()->Info),
          kept);
      basicInformation2_ = kept;
    } else if (basic->ResultStatus() == kNotFound) {
      basicInformation2_ = user.ToBasicInformation2();
    } else {
      result.Complete(basic->Response());
      co_return;
    }
    mustRegister = true;
  } else {
    result.Complete(basic2->Response());
    co_return;
  }
  if (mustRegister) {
    LogInfo("外見情報を登録しています");
    const auto update = client.UpdateMyBasicInformation2AsFuture(basicInformation2_);
    co_await update;
    if (!FutureExtensions::IsSuccess(update)) {
      result.Complete(update->Response());
      co_return;
    }
  }

  const auto card = client.GetProfileCardAsFuture(userId);
  co_await card;
  if (FutureExtensions::IsSuccess(card)) {
    profileCard_ = card->SuccessResponse()->Prof;
    badgesBitMask_ = card->SuccessResponse()->BadgesBitMask;
  } else if (card->ResultStatus() == kNotFound) {
    // The default card brings its own badge mask, which then serves as the current mask in the
    // badge step below.
    std::uint32_t mask = 0;
    profileCard_ = ::UserInformation::GetDefaultProfileCard(mask);
    badgesBitMask_ = static_cast<std::int32_t>(mask);
    LogInfo("プロフィールカードを登録しています");
    const auto update = client.UpdateMyProfileCardAsFuture(profileCard_);
    co_await update;
    if (!FutureExtensions::IsSuccess(update)) {
      result.Complete(update->Response());
      co_return;
    }
  } else {
    result.Complete(card->Response());
    co_return;
  }

  bool mustAddBadges = false;
  // Needs the mask set by the card step, so it cannot move above it. The result holds the bits to
  // add and is sent only when mustAddBadges was set.
  const int bits = Util::ProfileCardBadge::GetStartupBitMask(mustAddBadges, user, badgesBitMask_);
  if (mustAddBadges) {
    LogInfo("ProfileCardBadge(add:0x" + Hex(bits) + ",current:0x" + Hex(badgesBitMask_) +
            ") の登録中……");
    // Goes through the wrapper so that badgesBitMask_ gains the bits once the server has accepted
    // them.
    const auto added = AddMyBadgeAsFutureWrapper(bits);
    co_await added;
    if (!FutureExtensions::IsSuccess(added)) {
      result.Complete(added->Response());
      co_return;
    }
  } else {
    LogInfo("バッジの更新はありません");
  }

  SetState(ConnectingState::EnteringRoom);
  LogInfo("エリア " + std::to_string(loginHost.defaultAreaId) + " に入室します");
  const auto room = client.EnterRoomAsFuture2(loginHost.defaultAreaId);
  co_await room;
  if (!ResponseExtensions::IsSuccess(room->Response().Response)) {
    result.Complete(room->Response().Response);
    co_return;
  }
  // Keeps the area named in the response, not the default area that was asked for.
  SetCurrentAreaServerInfo(AreaServerInfo(AreaTypeEnum::NormalArea, room->Response().AreaId));
  LogInfo("エリア " + std::to_string(room->Response().AreaId) + " に入室しました");
  // Raised while the state is still EnteringRoom, so listeners must not read it as a finished
  // connection. onConnected tells them that.
  onAreaServerChanged.Raise();

  // Only a drop during this attempt fails it; one owed from before is the flow's to hear.
  if (!attemptCutByDrop_) {
    // State and result are set before onConnected, so its listeners see a completed attempt.
    SetState(ConnectingState::Success);
    LogInfo("接続が完了しました");
    result.Complete(Results::Success());
    onConnected.Raise();
  } else {
    // The drop is answered by this result, not by an event: one already owed is forgotten, one
    // whose shutdown still runs will owe none.
    isDisconnectionToBeHandled_ = false;
    // While the shutdown runs, DisconnectionRoutine takes this flag and ends without an event.
    // Once it has ended the flag stays false, because no routine is left to take it.
    dropAnsweredByAttempt_ = dropShutdownRunning_;
    LogWarning("入室中に切断されました");
    result.Complete(Results::DisconnectedError());
  }
}

// ---- Action records ----

void ConnectionManager::RecordAction(ActionId actionId, const std::string& remark) {
  (void)SendActionRecord(actionId, remark);
}

std::shared_ptr<ZuqgNetworkClient::NetworkClient::RecordActionFuture>
ConnectionManager::SendActionRecord(ActionId actionId, const std::string& remark) {
  // Counted in UTF-16 units, the measure of the limit, and not in bytes. Excess length is only
  // logged here and does not stop the sending.
  const std::size_t length = Zuq::Comm::ExtensionMethods::Utf16Length(remark);
  if (length > ConnectionRecords::kRemarkLimit) {
    LogWarning("行動ログの文字数が超過しています (" + std::to_string(length) + "/300): " + remark);
  }
  if (!userInformation_) {
    LogWarning("UserInformation の値が無効のため、行動ログは送信されませんでした");
    // Null means that nothing was sent, so a caller has to test the future before waiting on it.
    return nullptr;
  }
  if (!networkClient_) return nullptr;
  // Tracking consent does not decide here whether the record goes out: it is passed along with it.
  return networkClient_->RecordActionAsFuture(
      networkClient_->UserId(), static_cast<std::int32_t>(actionId), A::String300(remark),
      userInformation_->ConsentDetails().IsTrackingAvailable());
}

// ---- Switches ----

Util::Future<ConnectionManager::Response> ConnectionManager::SwitchServerAsFuture(
    std::string region) {
  return Util::RunAsFuture(this, Response(Results::ConnectUnknownError()),
                           [this, region = std::move(region)](Util::FutureInternal<Response> r) {
                             return SwitchServerRoutine(std::move(r), region);
                           });
}

Routine ConnectionManager::SwitchServerRoutine(Util::FutureInternal<Response> result,
                                               std::string region) {
  // ConnectSequence suspends again inside this one, taking the count from 1 to 2. Its own resume
  // therefore raises nothing, and an owed event waits until the whole switch is over.
  SuspendDisconnectionHandling();
  EndStep end(*this, [this, result]() mutable {
    if (!result.IsComplete()) {
      LogError(kNoResultText);
      result.Complete(Results::ConnectUnknownError());
    }
    ResumeDisconnectionHandling();
  });
  if (connectingState_ != ConnectingState::Success || !networkClient_) {
    result.Complete(Results::IllegalOperationError());
    co_return;
  }
  // Recorded while the API connection still carries it: the shutdown waits for its answer (or
  // the request's time-out), so the record is not cut off by the close.
  if (const auto recorded =
          SendActionRecord(ActionId::ChangeServer, ConnectionRecords::ChangeServerRemark(region))) {
    co_await recorded;
  }
  LogInfo("リージョン " + region + " に切り替えます");
  // Needed for the later ReconnectAsFuture, which is refused from Success.
  SetState(ConnectingState::Idle);
  const auto shutdown = networkClient_->ShutdownAsFuture();
  co_await shutdown;
  // If the close is itself reported as a drop, the state goes to HalfDisconnected and back to
  // Idle. This waits for that and forgets the owed event, since the shutdown was intended.
  co_await EnsureClearSuspendedDisconnectionHandling();
  // Changed once the old connection is closed. The new sequence copies the record and takes both
  // region and language from it.
  if (userInformation_) userInformation_->Server().Region = region;
  const auto reconnect = ReconnectAsFuture();
  co_await reconnect;
  // No connection is left after a failed reconnect, so an event is owed. The end step raises it,
  // after the result has been completed.
  if (!ResponseExtensions::IsSuccess(reconnect.Result())) isDisconnectionToBeHandled_ = true;
  result.Complete(reconnect.Result());
}

Util::Future<ConnectionManager::Response> ConnectionManager::SwitchAreaServerAsFuture(
    std::int32_t areaId, AreaTypeEnum areaType) {
  return Util::RunAsFuture(this, Response(Results::SwitchAreaError()),
                           [this, areaId, areaType](Util::FutureInternal<Response> r) {
                             return SwitchAreaServerRoutine(std::move(r), areaId, areaType);
                           });
}

Routine ConnectionManager::SwitchAreaServerRoutine(Util::FutureInternal<Response> result,
                                                   std::int32_t areaId, AreaTypeEnum areaType) {
  SuspendDisconnectionHandling();
  EndStep end(*this, [this, result]() mutable {
    if (!result.IsComplete()) {
      LogError(kNoResultText);
      result.Complete(Results::SwitchAreaError());
    }
    ResumeDisconnectionHandling();
  });
  if (connectingState_ != ConnectingState::Success || !networkClient_) {
    result.Complete(Results::IllegalOperationError());
    co_return;
  }
  auto& client = *networkClient_;
  LogInfo("エリアサーバー (種類 " + std::to_string(static_cast<int>(areaType)) + "、エリア " +
          std::to_string(areaId) + ") に移動します");
  const auto move = client.MoveByChangingAreaServerTypeAsFuture(areaType, areaId);
  co_await move;
  const auto response = move->Response();
  if (!FutureExtensions::IsSuccess(move)) {
    // With no response at all, the end step completes with SwitchAreaError.
    if (!response) co_return;
    // A failure that names the area the client is already in means it was sent back: in area 3,
    // asking for 5 and getting 3 gives SentBackError. Any other failure is passed on as it came.
    if (currentAreaServerInfo_ && response->AreaId == currentAreaServerInfo_->AreaId) {
      LogWarning("エリアサーバーの移動が差し戻されました");
      result.Complete(Results::SentBackError());
    } else {
      result.Complete(response);
    }
    co_return;
  }
  // The flag doubles as the signal polled below: the wait ends early when it has been cleared.
  client.IsZeroPositionForced(true);
  LogInfo("エリアサーバーを移動しました。リアルタイムの状態を待っています");
  double waited = 0;
  while (client.IsZeroPositionForced() && waited <= RtStateWaitingTimeout) {
    co_await Zuq::Engine::NextFrame{};
    waited += world().Time().deltaTime.TotalSeconds();
  }
  // Tests the flag again and not the time, so a state that became ready in the last allowed frame
  // still counts as success.
  if (client.IsZeroPositionForced()) {
    LogWarning("リアルタイムの状態が時間内に整いませんでした");
    result.Complete(Results::EnsureReadyTimeOutError());
    co_return;
  }
  // A time-out returns before this line, so the earlier area stays the current one.
  SetCurrentAreaServerInfo(AreaServerInfo(response->AreaType, response->AreaId));
  LogInfo("エリア " + std::to_string(response->AreaId) + " に移りました");
  result.Complete(Results::Success());
  onAreaServerChanged.Raise();
}

// ---- Disconnection handling ----

void ConnectionManager::ResumeDisconnectionHandling() {
  // A surplus resume must not take the counter to -1: the next suspension would bring it only to
  // 0, and drops would count as not suspended.
  if (disconnectionHandlingSuspensionCounter_ <= 0) {
    LogError("切断ハンドリングは抑制されていません。");
    return;
  }
  if (--disconnectionHandlingSuspensionCounter_ == 0 && isDisconnectionToBeHandled_) {
    // Cleared before the event, so a listener that starts a new attempt does not get the same drop
    // again from that attempt's resume.
    isDisconnectionToBeHandled_ = false;
    onDisconnected.Raise();
  }
}

Routine ConnectionManager::EnsureClearSuspendedDisconnectionHandling() {
  while (connectingState_ != ConnectingState::Idle && connectingState_ != ConnectingState::Failed) {
    co_await Zuq::Engine::NextFrame{};
  }
  isDisconnectionToBeHandled_ = false;
}

void ConnectionManager::OnNrtDisconnected() {
  LogWarning("NRT から切断されました。");
  HandleDisconnection();
}

void ConnectionManager::OnRtDisconnected() {
  LogWarning("RT から切断されました。");
  HandleDisconnection();
}

void ConnectionManager::OnIdNotification(
    const std::shared_ptr<const A::IdNotificationResponse>& notification) {
  constexpr std::int16_t kVersionUpRequired = 10;
  // A version-up notice is handled like a drop: the connection is shut down, and the next connect
  // sequence runs into the version check.
  if (!notification || notification->Nid != kVersionUpRequired) return;
  LogInfo("バージョンアップ要求の通知を受信しました。");
  HandleDisconnection();
}

void ConnectionManager::HandleDisconnection() {
  // A second drop while the shutdown of the first runs is the same disconnection.
  if (connectingState_ == ConnectingState::HalfDisconnected || dropShutdownRunning_) return;
  if (!networkClient_) return;
  // Read before the state is overwritten, because DisconnectionRoutine needs it to keep an earlier
  // Failed.
  const ::ConnectingState before = connectingState_;
  SetState(ConnectingState::HalfDisconnected);
  dropShutdownRunning_ = true;
  dropAnsweredByAttempt_ = false;
  // From here on SetState ignores the attempt's further steps, so the state stays HalfDisconnected
  // until the attempt ends in Failed.
  if (attemptRunning_) attemptCutByDrop_ = true;
  StartRoutine(DisconnectionRoutine(before));
}

Routine ConnectionManager::DisconnectionRoutine(::ConnectingState stateBeforeDrop) {
  // Covers a stop or an exception during the shutdown. If the flag stayed set, StartAttempt would
  // wait for it forever.
  EndStep end(*this, [this] { dropShutdownRunning_ = false; });
  const auto shutdown = networkClient_->ShutdownAsFuture();
  co_await shutdown;
  // A running attempt ends in Failed by itself; an attempt that already failed stays failed.
  if (!attemptRunning_) {
    // Both states are tested because an attempt may have failed before the drop or have ended
    // while the shutdown ran.
    const bool failed =
        connectingState_ == ConnectingState::Failed || stateBeforeDrop == ConnectingState::Failed;
    SetState(failed ? ConnectingState::Failed : ConnectingState::Idle);
  }
  // Cleared before the event, so a listener that reconnects at once does not wait for this
  // routine.
  dropShutdownRunning_ = false;
  // Reads and clears the flag in one step, so it silences this drop only.
  if (std::exchange(dropAnsweredByAttempt_, false)) co_return;
  if (disconnectionHandlingSuspensionCounter_ <= 0) {
    onDisconnected.Raise();
  } else {
    // The last ResumeDisconnectionHandling raises the event later, unless the running operation
    // forgets it first.
    isDisconnectionToBeHandled_ = true;
  }
}
