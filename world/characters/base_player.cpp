/*
 * Packs movement state and facing into 16-bit wire values, and puts a user's appearance on a body.
 * OnWake looks up the customiser and the character once; the later methods use those pointers and
 * do nothing, or return none, when one is null. AcquireBasicInformation is a coroutine that waits
 * for the record, then updates the caption and finally the customiser.
 */
#include "world/characters/base_player.h"

#include <cmath>

#include "client/network_client.h"
#include "engine/world.h"
#include "foundation/core/basic_information_extensions.h"
#include "world/avatars/avatar_customizer.h"
#include "world/characters/in_game_character.h"
#include "world/characters/overhead_caption.h"

namespace Scenes::Character {

using Zuq::Engine::Vec3;

namespace {

// Half a turn is pi times 4096, about 12868, which fits a signed 16-bit value; a scale above about
// 10430 would not. One unit is roughly 0.014 degrees.
constexpr float kDirectionScale = 4096.0f;

// The network client's own fetch.
class ClientRequest final : public IBasicInformationRequest {
 public:
  // The fetch starts on construction, so the object only has to be polled afterwards.
  explicit ClientRequest(ZuqgNetworkClient::NetworkClient& client, std::int64_t userId)
      : future_(client.GetUserBasicInformation2AsFuture(userId)) {}
  bool IsComplete() const override { return future_->IsComplete(); }
  std::optional<Zuqg::Protocol::Api::BasicInformation2> Result() const override {
    if (future_->ResultStatus() != 0) return std::nullopt;
    const auto& success = future_->SuccessResponse();
    if (!success) return std::nullopt;
    return success->Info;
  }

 private:
  // Takes the type from the client's method itself. The operand of decltype is not evaluated, so
  // no request is made here.
  decltype(std::declval<ZuqgNetworkClient::NetworkClient&>().GetUserBasicInformation2AsFuture(
      0)) future_;
};

}  // namespace

// RunningJump (2) with counter 200 is 0xC802, sent as -14334. Counters from 128 up make the state
// negative.
std::int16_t BasePlayer::GetUserStateFrom(NetworkPlayerState state, std::uint8_t sequenceIndex) {
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<unsigned>(state) | (unsigned{sequenceIndex} << 8)));
}

BasePlayer::NetworkPlayerState BasePlayer::GetStateFrom(std::int16_t userState) {
  return static_cast<NetworkPlayerState>(static_cast<std::uint16_t>(userState) & 0xFF);
}

std::uint8_t BasePlayer::GetSequenceIndexFrom(std::int16_t userState) {
  // Converting to unsigned first makes the shift bring in zeros: -14334 is 0xC802 again and gives
  // 200.
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(userState) >> 8);
}

std::int16_t BasePlayer::GetDirectionValue(Vec3 forward) {
  // Height is ignored and the length does not matter. Facing +x gives 0 and +z gives 6433; a
  // vector without horizontal part also gives 0.
  return static_cast<std::int16_t>(std::trunc(std::atan2(forward.z, forward.x) * kDirectionScale));
}

// Returns a horizontal unit vector, within one 4096th of a radian of the encoded facing because of
// the truncation.
Vec3 BasePlayer::GetForwardVector(std::int16_t direction) {
  float angle = static_cast<float>(direction) / kDirectionScale;
  return {std::cos(angle), 0, std::sin(angle)};
}

void BasePlayer::OnWake() {
  avatarCustomizer_ = sceneObject().GetComponent<Common::AvatarCustomizer>();
  inGameCharacter_ = sceneObject().GetComponent<Common::InGameCharacter>();
}

std::optional<Common::AvatarEquipments> BasePlayer::AvatarEquipments() const {
  if (!avatarCustomizer_) return std::nullopt;
  return avatarCustomizer_->AvatarEquipments();
}

std::optional<std::string> BasePlayer::DisplayName() const {
  if (!BasicInformation) return std::nullopt;
  const auto& name = BasicInformation->DisplayName.Str();
  if (!name || name->empty()) return std::nullopt;
  return *name;
}

bool BasePlayer::IsAdministrator() const {
  return BasicInformation && Util::BasicInformationExtensions::IsAdministrator(*BasicInformation);
}

void BasePlayer::ShowOverheadStamp(const std::string& stampId) {
  if (inGameCharacter_) inGameCharacter_->ShowOverheadStamp(stampId);
}

void BasePlayer::StartEmoteAnimation(Messaging::Emotion emotion) {
  if (inGameCharacter_) inGameCharacter_->StartEmoteAnimation(emotion);
}

bool BasePlayer::IsKnownEmotion(Messaging::Emotion emotion) const {
  // The qualifier selects the namespace's function; the bare name would find this member and
  // recurse.
  return Common::IsKnownEmotion(emotion);
}

void BasePlayer::ShowCaption(std::string text, bool isAdministrator) {
  if (!inGameCharacter_) return;
  if (auto* caption = inGameCharacter_->Caption()) {
    caption->Text(std::move(text));
    caption->IsAdministrator(isAdministrator);
  }
}

Zuq::Engine::Routine BasePlayer::AcquireBasicInformation(ZuqgNetworkClient::NetworkClient* client,
                                                         std::int64_t userId) {
  // Held in the coroutine's frame, so the request outlives the wait below, which is given only a
  // raw pointer.
  std::shared_ptr<IBasicInformationRequest> request;
  // A registered source takes precedence and is asked even with a null client. With neither source
  // nor client there is no request, and the routine goes on as after a failure, without waiting.
  if (auto* source = world().FindService<IBasicInformationSource>()) {
    request = source->Fetch(client, userId);
  } else if (client) {
    request = std::make_shared<ClientRequest>(*client, userId);
  }
  std::optional<BasicInformation2> record;
  if (request) {
    co_await request.get();
    record = request->Result();
  }
  // Starts as the default appearance, which stays in place if no record arrives. The qualifier is
  // needed because the bare name means the member function here.
  Common::AvatarEquipments equipments;
  if (record) {
    // Assigned on success only; after a failure the member keeps what it held before.
    BasicInformation = *record;
    const auto& name = record->DisplayName.Str();
    ShowCaption(name ? *name : "???", Util::BasicInformationExtensions::IsAdministrator(*record));
    equipments = Common::AvatarEquipments(*record);
  } else {
    ShowCaption("???", false);
  }
  // Runs on both paths, so the body gets an appearance even when the fetch fails.
  if (avatarCustomizer_) avatarCustomizer_->UpdateCustomAvatar(&equipments);
}

}  // namespace Scenes::Character
