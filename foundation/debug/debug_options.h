#pragma once

// The testers' page of live options in the debug console: each option reads or changes a
// running subsystem at the moment it is used (frame rate, video volume, photo mode, overlays,
// player collision, the "MainSettings" switches that open field areas, a shift of the server
// clock, the signed-in user's administrator flag, post-processing effects, level-of-detail
// thresholds). What an option reaches is found then, among the loaded objects; when it is
// missing a read gives the option's resting value and a write changes nothing.
//
// Only development builds carry this page (the library is linked only with the CMake option
// ZUQ_DEVELOPMENT_BUILD), and even there the administrator flag is left alone unless the
// running application says it is a development build. Main thread only.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/debug_console.h"

namespace Zuq::Engine {
class World;
struct PostProcessEffectSettings;
}  // namespace Zuq::Engine

namespace Util {

class DebugOptions : public Zuq::Engine::DebugOptionsObject {
 public:
  // The general-settings holder whose switches the field options edit.
  static constexpr std::string_view GeneralSettingsId = "MainSettings";
  static constexpr std::string_view kProfileCardQrKey = "isEnabledProfileCardQr";
  // Logged when the administrator option is written outside a development build.
  static constexpr std::string_view kAdministratorRefused =
      "開発ビルドではないため、管理者フラグは変更できません";

  // A console option over one boolean switch of the "MainSettings" holder.
  struct FieldSwitch {
    std::string_view option;
    std::string_view key;
  };
  static constexpr std::array<FieldSwitch, 16> kFieldSwitches{{
      {"MainStreet", "isMainStreetOpen"},
      {"SubStreet", "isSubStreetOpen"},
      {"Quiz4V", "isQuiz4VOpen"},
      {"Quiz4B", "isQuiz4BOpen"},
      {"CommunicationArea", "isCommunicationAreaOpen"},
      {"ArenaA", "isArenaAOpen"},
      {"ArenaB", "isArenaBOpen"},
      {"FashionShow", "isFashionShowOpen"},
      {"Street2021", "isStreet2021Open"},
      {"ArenaPre2023", "isArenaPre2023Open"},
      {"Hub", "isHubOpen"},
      {"FanMeeting", "isFanMeetingOpen"},
      {"Vote", "isVoteOpen"},
      {"Arena2023", "isArena2023Open"},
      {"Theater", "isTheaterOpen"},
      {"TimeMachine", "isTimeMachineAvailable"},
  }};

  enum class OffsetPart { Day, Hour, Minute, Second };
  enum class PostEffect { Bloom, DepthOfField, ColorGrading };
  // The layer of the own player's character and the layers its collisions are switched with.
  static constexpr int kOwnPlayerLayer = 8;
  static constexpr std::array<int, 3> kPlayerCollisionLayers{
      0, 2, 9};  // Default, IgnoreRaycast, SeeThrough

  // Makes the page and registers it as the console's current one (replacing any earlier page).
  static DebugOptions& Install(Zuq::Engine::World& world);
  // The console's current page when it is this kind, else none.
  static DebugOptions* Current(Zuq::Engine::World& world);

  explicit DebugOptions(Zuq::Engine::World& world) : world_(world) {}

  // Read by the overhead captions: when on they show the character's position.
  bool ShowPositionOnOverheadCaption = false;

  // ---- InGame
  int TargetFrameRate() const { return targetFrameRate_; }
  void TargetFrameRate(int framesPerSecond);
  // The raw video volume x 100, truncated; 0 without an audio manager.
  int YoutubeVolume() const;
  void YoutubeVolume(int percent);
  bool PhotoMode() const;
  void PhotoMode(bool enabled);
  bool ShowCameraFrame() const;
  void ShowCameraFrame(bool visible);
  bool PlayerCollision() const { return playerCollision_; }
  void PlayerCollision(bool collide);
  // True when the switch (or its holder) is absent.
  bool ProfileCardQr() const;
  void ProfileCardQr(bool enabled);
  void ClearMyPlayerName();

  // ---- Field: a switch of the "MainSettings" holder, false when absent.
  bool Switch(std::string_view key) const;
  void Switch(std::string_view key, bool value);

  // ---- Time
  bool ShowNetworkClock() const;
  void ShowNetworkClock(bool shown);
  int Offset(OffsetPart part) const { return offsets_[Index(part)]; }
  // A changed part is kept and the whole shift applied to the network clock when there is one.
  // A shift the clock cannot hold is refused with std::out_of_range and the part is not kept.
  void Offset(OffsetPart part, int value);
  // Sets the network clock's offset to the kept shift; false, changing nothing, without a clock.
  bool UpdateNetworkClockOffset();

  // ---- Account
  bool Administrator() const;
  // Written only in a development build; otherwise a warning and nothing changes.
  void Administrator(bool value);

  // ---- PostEffect
  bool Effect(PostEffect effect);
  void Effect(PostEffect effect, bool active);

  // ---- LevelOfDetail (level 1 to 3)
  int LodLevel(int level);
  void LodLevel(int level, int percent);
  int RenderOfLodLevel(int level) const { return renderOfLodLevel_[Index(level, 0)]; }
  // Counts, per group, the children drawn at each level of detail.
  void Refresh();

 private:
  static std::size_t Index(OffsetPart part) { return static_cast<std::size_t>(part); }
  static std::size_t Index(PostEffect effect) { return static_cast<std::size_t>(effect); }
  static std::size_t Index(int level, int first);

  std::vector<Zuq::Engine::DebugOption> Declare();
  Zuq::Engine::PostProcessEffectSettings* FindEffect(PostEffect effect) const;

  Zuq::Engine::World& world_;
  int targetFrameRate_ = 30;
  bool playerCollision_ = true;
  std::array<int, 4> offsets_{};
  std::array<std::optional<bool>, 3> effects_{};
  std::array<int, 3> lodLevel_{};
  std::array<int, 3> renderOfLodLevel_{};
};

}  // namespace Util
