#pragma once

// The process-wide connection controller. It owns the network client of its scene object and
// the signed-in user's data, and carries one connection attempt at a time from an account token
// (or the local development account, or the kept user information) to a player standing in a
// room of an area server; it switches region and area server, comes through drops of either
// connection and sends the action records.
//
// Every operation answers through one Future of a response: a server's response as it came, or
// one of the shared client results of ConnectionManagerResponse (command id 2). Main thread
// only; the network client's results, events and drops arrive through its main-thread queue.
//
// Nothing here logs the token, the GUID, the key or the account's web token.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/network_client.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "foundation/async/future.h"
#include "foundation/core/scene_hooks.h"
#include "foundation/core/singleton_component.h"
#include "protocol/api/lobby.h"
#include "protocol/api/records.h"
#include "startup/auth/token.h"
#include "startup/auth/user_information.h"
#include "startup/connect/action_record.h"

// Other code compares these numbers (the main scene loads once the state is above 4).
enum class ConnectingState : std::int32_t {
  Idle = 0,
  Authenticating = 1,
  EnsuringAppTrackingTransparency = 2,
  LoggingIn = 3,
  EnsuringExternalResources = 4,
  ArrangingBasicInformation = 5,
  EnteringRoom = 6,
  Success = 7,
  Failed = 8,
  HalfDisconnected = 9,
};

class ConnectionManager : public Util::SingletonComponent<ConnectionManager>,
                          public Util::IConnectionSource {
 public:
  using Response = std::shared_ptr<const Zuq::Comm::Response>;
  using ActionId = ConnectionRecords::ActionId;
  using AreaTypeEnum = Zuqg::Protocol::Api::AreaTypeEnum;

  class AreaServerInfo {
   public:
    AreaServerInfo(AreaTypeEnum areaType, std::int32_t areaId)
        : AreaType(areaType), AreaId(areaId) {}
    AreaTypeEnum AreaType;
    std::int32_t AreaId;
  };

  // The running or the last connection attempt (an entry point, also the reconnect of a region
  // switch): the highest state of the way up it reached, whether it ended, and its result.
  // Waiters use it rather than the live state alone, which a drop after Success sets back to
  // Idle.
  struct AttemptStatus {
    ConnectingState highestState = ConnectingState::Idle;
    bool ended = false;
    Response result;
  };

  // The longest wait, in seconds, for the real-time link to leave its zero-position lock after
  // a switch of area server.
  static constexpr float RtStateWaitingTimeout = 10.0f;

  // When true, the first frame starts ConnectWithLocalAccountAsFuture.
  bool connectsAutomatically = true;
  Zuq::Engine::Event<> onConnected;
  Zuq::Engine::Event<> onAreaServerChanged;
  Zuq::Engine::Event<> onDisconnected;

  // ---- Entry points: each answers IllegalOperationError at once, changing nothing, unless the
  // state is Idle or Failed. ----
  Util::Future<Response> ConnectWithTokenAsFuture(std::string encodedAuthToken,
                                                  Auth::Token::AcquirerType acquirerType);
  // Refuses (UserInformationError, nothing connected) a login host the local account may not
  // reach.
  Util::Future<Response> ConnectWithLocalAccountAsFuture();
  Util::Future<Response> ReconnectAsFuture();

  // The user-information fetch alone (no state check): Success or the failure's result.
  Util::Future<Response> AcquireUserInformationAsFuture(std::string encodedAuthToken,
                                                        Auth::Token::AcquirerType acquirerType);
  // Sends the badge bits; they join BadgesBitMask once the server has taken them.
  std::shared_ptr<ZuqgNetworkClient::NetworkClient::AddMyBadgeFuture> AddMyBadgeAsFutureWrapper(
      std::int32_t bits);
  void DeleteUserInformation() { userInformation_.reset(); }

  // ---- Switches: each answers IllegalOperationError at once unless the state is Success. ----
  Util::Future<Response> SwitchServerAsFuture(std::string region);
  Util::Future<Response> SwitchAreaServerAsFuture(std::int32_t areaId, AreaTypeEnum areaType);
  Util::Future<Response> SwitchAreaServerAsFuture(const AreaServerInfo& info) {
    return SwitchAreaServerAsFuture(info.AreaId, info.AreaType);
  }

  // Fire and forget; nothing is sent without user information.
  void RecordAction(ActionId actionId, const std::string& remark);

  // ---- Disconnection handling ----
  void SuspendDisconnectionHandling() { ++disconnectionHandlingSuspensionCounter_; }
  void ResumeDisconnectionHandling();
  // Waits until the state is Idle or Failed, then forgets an owed disconnection event.
  Zuq::Engine::Routine EnsureClearSuspendedDisconnectionHandling();

  // ---- Read access ----
  ZuqgNetworkClient::NetworkClient* NetworkClient() const { return networkClient_; }
  const std::optional<::UserInformation>& UserInformation() const { return userInformation_; }
  const Zuqg::Protocol::Api::BasicInformation2& BasicInformation2() const {
    return basicInformation2_;
  }
  const Zuqg::Protocol::Api::ProfileCard& ProfileCard() const { return profileCard_; }
  std::int32_t BadgesBitMask() const { return badgesBitMask_; }
  ::ConnectingState ConnectingState() const { return connectingState_; }
  const std::optional<AreaServerInfo>& CurrentAreaServerInfo() const {
    return currentAreaServerInfo_;
  }
  const std::optional<AreaServerInfo>& PreviousAreaServerInfo() const {
    return previousAreaServerInfo_;
  }
  // The current area server's id; std::logic_error when there is none.
  std::int32_t CurrentAreaId() const;
  int DisconnectionHandlingSuspensionCounter() const {
    return disconnectionHandlingSuspensionCounter_;
  }

  const AttemptStatus& Attempt() const { return attempt_; }
  // Whether the live state or the running / last attempt reached `state`. For the states of the
  // way up (Authenticating to Success) a higher one counts too, and the attempt's mark stays
  // until the next attempt starts; Idle, Failed and HalfDisconnected count only as the live
  // state.
  bool HasReached(::ConnectingState state) const;

  // ---- IConnectionSource ----
  ZuqgNetworkClient::NetworkClient* Client() const override { return networkClient_; }
  std::optional<std::string> KavuToken() const override;
  std::optional<bool> IsAdministrator() const override;
  bool SetAdministrator(bool value) override;

  // "[HH:mm:ss.fff]" of the world clock's local time: the head of every log line here.
  std::string LocalTimeTag() const;

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  class EndStep;

  bool AcceptsEntry() const;
  static Util::Future<Response> Completed(Response response);
  void SetState(::ConnectingState state);
  void BeginAttempt();
  void SetCurrentAreaServerInfo(AreaServerInfo info);
  void LogInfo(std::string_view text) const;
  void LogWarning(std::string_view text) const;
  void LogError(std::string_view text) const;
  // The record's request, or none when nothing was sent.
  std::shared_ptr<ZuqgNetworkClient::NetworkClient::RecordActionFuture> SendActionRecord(
      ActionId actionId, const std::string& remark);

  Util::Future<Response> StartAttempt(
      std::function<Zuq::Engine::Routine(Util::FutureInternal<Response>)> body);
  Zuq::Engine::Routine TokenEntryRoutine(Util::FutureInternal<Response> result,
                                         std::string encodedAuthToken,
                                         Auth::Token::AcquirerType acquirerType);
  Zuq::Engine::Routine AcquisitionRoutine(Util::FutureInternal<Response> result,
                                          std::string encodedAuthToken,
                                          Auth::Token::AcquirerType acquirerType);
  Zuq::Engine::Routine ConnectSequence(Util::FutureInternal<Response> result);
  Zuq::Engine::Routine SwitchServerRoutine(Util::FutureInternal<Response> result,
                                           std::string region);
  Zuq::Engine::Routine SwitchAreaServerRoutine(Util::FutureInternal<Response> result,
                                               std::int32_t areaId, AreaTypeEnum areaType);

  void OnNrtDisconnected();
  void OnRtDisconnected();
  void OnIdNotification(const std::shared_ptr<const Zuqg::Protocol::Api::IdNotificationResponse>&);
  void HandleDisconnection();
  Zuq::Engine::Routine DisconnectionRoutine(::ConnectingState stateBeforeDrop);

  ZuqgNetworkClient::NetworkClient* networkClient_ = nullptr;
  Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient> networkClientRef_;
  std::optional<::UserInformation> userInformation_;
  bool isDisconnectionToBeHandled_ = false;
  std::int32_t disconnectionHandlingSuspensionCounter_ = 0;
  Zuqg::Protocol::Api::BasicInformation2 basicInformation2_;
  Zuqg::Protocol::Api::ProfileCard profileCard_;
  std::int32_t badgesBitMask_ = 0;
  ::ConnectingState connectingState_ = ::ConnectingState::Idle;
  std::optional<AreaServerInfo> currentAreaServerInfo_;
  std::optional<AreaServerInfo> previousAreaServerInfo_;

  AttemptStatus attempt_;
  bool attemptRunning_ = false;
  // A drop's shutdown is under way: later drops are absorbed, whatever the state says.
  bool dropShutdownRunning_ = false;
  // A drop came while the running attempt was under way: it can no longer succeed.
  bool attemptCutByDrop_ = false;
  // The attempt reported that drop as DisconnectedError: no event is owed for it.
  bool dropAnsweredByAttempt_ = false;
  std::uint64_t nrtToken_ = 0;
  std::uint64_t rtToken_ = 0;
  std::uint64_t idNotificationToken_ = 0;
};
