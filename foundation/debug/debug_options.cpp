#include "foundation/debug/debug_options.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "client/network_client.h"
#include "engine/application.h"
#include "engine/physics/physics_world.h"
#include "engine/render/lod_group.h"
#include "engine/render/post_processing.h"
#include "engine/render/renderer.h"
#include "engine/world.h"
#include "foundation/core/scene_hooks.h"
#include "foundation/screen/screen_manager.h"
#include "foundation/settings/general_settings.h"

namespace Util {

using Zuq::Engine::DebugConsole;
using Zuq::Engine::DebugOption;
using Zuq::Engine::IntRange;

namespace {

constexpr std::array<std::pair<const char*, DebugOptions::OffsetPart>, 4> kOffsetOptions{{
    {"OffsetDay", DebugOptions::OffsetPart::Day},
    {"OffsetHour", DebugOptions::OffsetPart::Hour},
    {"OffsetMinute", DebugOptions::OffsetPart::Minute},
    {"OffsetSecond", DebugOptions::OffsetPart::Second},
}};
// An effect is the first of the profile whose settings name starts with its word.
constexpr std::array<std::string_view, 3> kEffectWords{"Bloom", "DepthOfField", "ColorGrading"};
constexpr std::array<int, 3> kLodDefaults{100, 70, 0};  // read while a level is not chosen yet
// A child counts at the level its name's ending tells.
constexpr std::array<std::string_view, 3> kLodChildSuffixes{"10000", "5000", "3000"};

GeneralSettingsHolder* MainSettings() {
  return GeneralSettingsHolder::GetValue(std::string(DebugOptions::GeneralSettingsId));
}

std::int64_t CheckedTicks(std::int64_t value, std::int64_t ticksPerUnit, std::int64_t sum) {
  std::int64_t ticks = 0;
  if (__builtin_mul_overflow(value, ticksPerUnit, &ticks) ||
      __builtin_add_overflow(sum, ticks, &sum)) {
    throw std::out_of_range("the network clock cannot be shifted that far");
  }
  return sum;
}

}  // namespace

DebugOptions& DebugOptions::Install(Zuq::Engine::World& world) {
  auto page = std::make_unique<DebugOptions>(world);
  DebugOptions& options = *page;
  DebugConsole::Of(world).Register(std::move(page), options.Declare());
  return options;
}

DebugOptions* DebugOptions::Current(Zuq::Engine::World& world) {
  return dynamic_cast<DebugOptions*>(DebugConsole::Of(world).Current());
}

std::size_t DebugOptions::Index(int level, int first) {
  if (level < first || level > first + 2) {
    throw std::out_of_range("levels of detail are " + std::to_string(first) + " to " +
                            std::to_string(first + 2));
  }
  return static_cast<std::size_t>(level - first);
}

std::vector<DebugOption> DebugOptions::Declare() {
  using Self = DebugOptions;
  std::vector<DebugOption> o;
  const auto boolProperty = [&](const char* category, std::string name, bool (Self::*get)() const,
                                void (Self::*set)(bool)) {
    o.push_back(DebugConsole::Bool(
        category, std::move(name), [this, get] { return (this->*get)(); },
        [this, set](bool v) { (this->*set)(v); }));
  };
  const auto intProperty = [&](const char* category, std::string name,
                               std::optional<IntRange> range, int (Self::*get)() const,
                               void (Self::*set)(int)) {
    o.push_back(DebugConsole::Int(
        category, std::move(name), range, [this, get] { return (this->*get)(); },
        [this, set](int v) { (this->*set)(v); }));
  };

  intProperty("InGame", "TargetFrameRate", IntRange{10, 60}, &Self::TargetFrameRate,
              &Self::TargetFrameRate);
  intProperty("InGame", "YoutubeVolume", IntRange{0, 100}, &Self::YoutubeVolume,
              &Self::YoutubeVolume);
  boolProperty("InGame", "PhotoMode", &Self::PhotoMode, &Self::PhotoMode);
  o.push_back(DebugConsole::Bool(
      "InGame", "ShowPositionOnOverheadCaption", [this] { return ShowPositionOnOverheadCaption; },
      [this](bool v) { ShowPositionOnOverheadCaption = v; }));
  boolProperty("InGame", "ShowCameraFrame", &Self::ShowCameraFrame, &Self::ShowCameraFrame);
  boolProperty("InGame", "PlayerCollision", &Self::PlayerCollision, &Self::PlayerCollision);
  boolProperty("InGame", "ProfileCardQr", &Self::ProfileCardQr, &Self::ProfileCardQr);
  o.push_back(DebugConsole::Action("InGame", "ClearMyPlayerName", [this] { ClearMyPlayerName(); }));

  for (const FieldSwitch& s : kFieldSwitches) {
    o.push_back(DebugConsole::Bool(
        "Field", std::string(s.option), [this, key = s.key] { return Switch(key); },
        [this, key = s.key](bool v) { Switch(key, v); }));
  }

  boolProperty("Time", "ShowNetworkClock", &Self::ShowNetworkClock, &Self::ShowNetworkClock);
  for (const auto& [name, part] : kOffsetOptions) {
    o.push_back(DebugConsole::Int(
        "Time", name, std::nullopt, [this, p = part] { return Offset(p); },
        [this, p = part](int v) { Offset(p, v); }));
  }

  boolProperty("Account", "Administrator", &Self::Administrator, &Self::Administrator);

  for (std::size_t i = 0; i < kEffectWords.size(); ++i) {
    const auto effect = static_cast<PostEffect>(i);
    o.push_back(DebugConsole::Bool(
        "PostEffect", std::string(kEffectWords[i]), [this, effect] { return Effect(effect); },
        [this, effect](bool v) { Effect(effect, v); }));
  }

  for (int level = 1; level <= 3; ++level) {
    o.push_back(DebugConsole::Int(
        "LevelOfDetail", "LodLevel" + std::to_string(level), IntRange{0, 100},
        [this, level] { return LodLevel(level); }, [this, level](int v) { LodLevel(level, v); }));
  }
  for (int level = 0; level <= 2; ++level) {
    o.push_back(DebugConsole::ReadOnlyInt("LevelOfDetail",
                                          "RenderOfLodLevel" + std::to_string(level),
                                          [this, level] { return RenderOfLodLevel(level); }));
  }
  o.push_back(DebugConsole::Action("LevelOfDetail", "Refresh", [this] { Refresh(); }));
  return o;
}

// ---- InGame

void DebugOptions::TargetFrameRate(int framesPerSecond) {
  world_.SetTargetFrameRate(framesPerSecond);
  targetFrameRate_ = framesPerSecond;
}

int DebugOptions::YoutubeVolume() const {
  const auto* volume = FindHook<IVideoVolume>(world_);
  return volume ? static_cast<int>(volume->RawVideoVolume() * 100) : 0;
}

void DebugOptions::YoutubeVolume(int percent) {
  if (auto* volume = FindHook<IVideoVolume>(world_)) {
    volume->SetRawVideoVolume(static_cast<float>(percent) / 100);
  }
}

bool DebugOptions::PhotoMode() const {
  const ScreenManager* screen = ScreenManager::Current();  // a read makes no manager
  return screen && screen->IsPhotoModeEnabled();
}

void DebugOptions::PhotoMode(bool enabled) {
  if (ScreenManager* screen = ScreenManager::Singleton()) screen->IsPhotoModeEnabled(enabled);
}

bool DebugOptions::ShowCameraFrame() const {
  const auto* overlay = FindHook<ICameraFrameOverlay>(world_);
  return overlay && overlay->IsVisible();
}

void DebugOptions::ShowCameraFrame(bool visible) {
  if (auto* overlay = FindHook<ICameraFrameOverlay>(world_)) overlay->SetIsVisible(visible);
}

void DebugOptions::PlayerCollision(bool collide) {
  auto& layers = Zuq::Engine::PhysicsWorld::Of(world_).Layers();
  for (int layer : kPlayerCollisionLayers)
    layers.IgnoreLayerCollision(kOwnPlayerLayer, layer, !collide);
  playerCollision_ = collide;
}

bool DebugOptions::ProfileCardQr() const {
  const GeneralSettingsHolder* holder = MainSettings();
  bool value = true;
  if (holder) holder->TryGetBool(std::string(kProfileCardQrKey), value);
  return value;
}

void DebugOptions::ProfileCardQr(bool enabled) {
  Switch(kProfileCardQrKey, enabled);
}

void DebugOptions::ClearMyPlayerName() {
  if (auto* player = FindHook<ILocalPlayerName>(world_)) player->UpdateDisplayName("");
}

// ---- Field

bool DebugOptions::Switch(std::string_view key) const {
  const GeneralSettingsHolder* holder = MainSettings();
  bool value = false;
  if (holder) holder->TryGetBool(std::string(key), value);
  return value;
}

void DebugOptions::Switch(std::string_view key, bool value) {
  if (GeneralSettingsHolder* holder = MainSettings()) holder->Set(std::string(key), value);
}

// ---- Time

namespace {
Zuq::Engine::Component* NetworkClockText(Zuq::Engine::World& world) {
  return dynamic_cast<Zuq::Engine::Component*>(FindHook<INetworkClockText>(world, true));
}
}  // namespace

bool DebugOptions::ShowNetworkClock() const {
  const Zuq::Engine::Component* text = NetworkClockText(world_);
  return text && text->sceneObject().ActiveSelf();
}

void DebugOptions::ShowNetworkClock(bool shown) {
  if (Zuq::Engine::Component* text = NetworkClockText(world_)) text->sceneObject().SetActive(shown);
}

void DebugOptions::Offset(OffsetPart part, int value) {
  int& kept = offsets_[Index(part)];
  if (kept == value) return;
  const int before = kept;
  kept = value;
  try {
    UpdateNetworkClockOffset();
  } catch (...) {
    kept = before;
    throw;
  }
}

bool DebugOptions::UpdateNetworkClockOffset() {
  using Ticks = ZuqgNetworkClient::CustomClock::Ticks;
  const auto* source = FindHook<IConnectionSource>(world_);
  ZuqgNetworkClient::NetworkClient* client = source ? source->Client() : nullptr;
  if (!client || !client->NetworkClock()) return false;
  constexpr std::array<std::int64_t, 4> kTicksPer{
      Ticks(std::chrono::days(1)).count(), Ticks(std::chrono::hours(1)).count(),
      Ticks(std::chrono::minutes(1)).count(), Ticks(std::chrono::seconds(1)).count()};
  std::int64_t shift = 0;
  for (std::size_t i = 0; i < offsets_.size(); ++i)
    shift = CheckedTicks(offsets_[i], kTicksPer[i], shift);
  return client->SetNetworkClockOffset(Ticks(shift));
}

// ---- Account

bool DebugOptions::Administrator() const {
  const auto* source = FindHook<IConnectionSource>(world_);
  return source && source->IsAdministrator().value_or(false);
}

void DebugOptions::Administrator(bool value) {
  if (!Zuq::Engine::Application::Of(world_).isDevelopmentBuild) {
    world_.Log().Warning(std::string(kAdministratorRefused));
    return;
  }
  if (auto* source = FindHook<IConnectionSource>(world_)) source->SetAdministrator(value);
}

// ---- PostEffect

Zuq::Engine::PostProcessEffectSettings* DebugOptions::FindEffect(PostEffect effect) const {
  const auto* volume = world_.FindFirstObjectOfType<Zuq::Engine::PostProcessVolume>();
  if (!volume || !volume->profile) return nullptr;
  for (const auto& settings : volume->profile->settings) {
    if (settings && settings->name.starts_with(kEffectWords[Index(effect)])) return settings.get();
  }
  return nullptr;
}

bool DebugOptions::Effect(PostEffect effect) {
  std::optional<bool>& cached = effects_[Index(effect)];
  if (cached) return *cached;
  const auto* settings = FindEffect(effect);
  if (!settings) return false;
  cached = settings->active;
  return *cached;
}

void DebugOptions::Effect(PostEffect effect, bool active) {
  auto* settings = FindEffect(effect);
  if (!settings) return;
  settings->active = active;
  effects_[Index(effect)] = active;
}

// ---- LevelOfDetail

int DebugOptions::LodLevel(int level) {
  int& kept = lodLevel_[Index(level, 1)];
  if (kept == 0) kept = kLodDefaults[Index(level, 1)];
  return kept;
}

void DebugOptions::LodLevel(int level, int percent) {
  const std::size_t index = Index(level, 1);
  for (auto* group : world_.FindObjectsOfType<Zuq::Engine::LodGroup>()) {
    auto lods = group->GetLods();
    if (index >= lods.size()) continue;  // a group with fewer levels has no such threshold
    lods[index].screenRelativeTransitionHeight = static_cast<float>(percent) / 100;
    group->SetLods(std::move(lods));
  }
  lodLevel_[index] = percent;
}

void DebugOptions::Refresh() {
  renderOfLodLevel_ = {};
  auto& console = DebugConsole::Of(world_);
  for (auto* group : world_.FindObjectsOfType<Zuq::Engine::LodGroup>()) {
    for (Zuq::Engine::Transform* child : group->transform().Children()) {
      for (auto* renderer : child->sceneObject().GetComponentsInChildren<Zuq::Engine::Renderer>()) {
        if (!renderer->IsVisible()) continue;
        const std::string& name = child->sceneObject().Name();
        for (std::size_t i = 0; i < kLodChildSuffixes.size(); ++i) {
          if (name.ends_with(kLodChildSuffixes[i])) {
            ++renderOfLodLevel_[i];
            break;
          }
        }
        break;
      }
    }
    for (int level = 0; level <= 2; ++level) {
      console.ReportPropertyChanged("RenderOfLodLevel" + std::to_string(level));
    }
  }
}

}  // namespace Util
