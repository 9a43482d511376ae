#pragma once

// The common base of the local and remote player components: it ties a body to an avatar
// customiser and an appearance record, and owns the encoding of the real-time user state and
// direction.
//
// On the wire the user state is the movement kind in the low byte and the sender's jump counter
// in the high byte; the direction is atan2(z, x) of the facing, in radians times 4096, truncated
// toward zero (-12867 to 12867).

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "protocol/api/records.h"
#include "startup/messaging/chat_character.h"
#include "world/characters/avatar_equipments.h"

namespace ZuqgNetworkClient {
class NetworkClient;
}

namespace Scenes::Character {

namespace Common {
class AvatarCustomizer;
class InGameCharacter;
}  // namespace Common

// One user's appearance fetch, as a player awaits it.
class IBasicInformationRequest {
 public:
  virtual ~IBasicInformationRequest() = default;
  virtual bool IsComplete() const = 0;
  // The record of an answer with status 0; none for any failure, and for a success that carries
  // no record.
  virtual std::optional<Zuqg::Protocol::Api::BasicInformation2> Result() const = 0;
};

// Where players fetch other users' appearance records: a world service, the network client's
// GetUserBasicInformation2 when none is set. Main thread.
class IBasicInformationSource {
 public:
  virtual ~IBasicInformationSource() = default;
  // None when there is no client to ask.
  virtual std::shared_ptr<IBasicInformationRequest> Fetch(ZuqgNetworkClient::NetworkClient* client,
                                                          std::int64_t userId) = 0;
};

class BasePlayer : public Zuq::Engine::Component, public Messaging::IChatCharacter {
 public:
  using BasicInformation2 = Zuqg::Protocol::Api::BasicInformation2;

  // The movement kind on the wire.
  enum class NetworkPlayerState : std::uint8_t {
    OnGround = 0,
    VerticalJump = 1,
    RunningJump = 2,
    Levitating = 3,
    Diving = 4,
  };

  static std::int16_t GetUserStateFrom(NetworkPlayerState state, std::uint8_t sequenceIndex);
  // The low byte; values above 4 pass unchanged.
  static NetworkPlayerState GetStateFrom(std::int16_t userState);
  static std::uint8_t GetSequenceIndexFrom(std::int16_t userState);
  static std::int16_t GetDirectionValue(Zuq::Engine::Vec3 forward);
  static Zuq::Engine::Vec3 GetForwardVector(std::int16_t direction);

  // The player's appearance record, once known.
  std::optional<BasicInformation2> BasicInformation;

  Common::AvatarCustomizer* AvatarCustomizer() const { return avatarCustomizer_; }
  Common::InGameCharacter* InGameCharacter() const { return inGameCharacter_; }
  // A copy of the customiser's current record, or none.
  std::optional<Common::AvatarEquipments> AvatarEquipments() const;

  // What the message manager reads and plays: the record's display name (none without a record
  // or with an empty name) and administrator bit; stamps and emotes on the body.
  std::optional<std::string> DisplayName() const override;
  bool IsAdministrator() const override;
  void ShowOverheadStamp(const std::string& stampId) override;
  void StartEmoteAnimation(Messaging::Emotion emotion) override;
  bool IsKnownEmotion(Messaging::Emotion emotion) const override;

 protected:
  void OnWake() override;

  // Fetches the user's record and hands the equipments to the customiser: on success the
  // record's name (or "???") and administrator colour on the caption; on any failure "???", no
  // administrator colour and the default equipments.
  Zuq::Engine::Routine AcquireBasicInformation(ZuqgNetworkClient::NetworkClient* client,
                                               std::int64_t userId);
  // Shows a name on the caption, with the administrator colour or not.
  void ShowCaption(std::string text, bool isAdministrator);

 private:
  Common::AvatarCustomizer* avatarCustomizer_ = nullptr;
  Common::InGameCharacter* inGameCharacter_ = nullptr;
};

}  // namespace Scenes::Character
