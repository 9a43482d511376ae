#include "apps/venue-client/visitor.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/world.h"
#include "protocol/api/chat.h"
#include "protocol/responses.h"

namespace Zuq::VenueClient {

using ZuqgNetworkClient::NetworkView;
using Float3 = ZuqgNetworkClient::NetworkPlayer::Float3;

namespace {

// The circle walked: its radius in world units and one lap's seconds.
constexpr double kRadius = 4;
constexpr double kLapSeconds = 12;

std::string Describe(const ZuqgNetworkClient::Session::ResponsePtr& response) {
  if (!response) return "no answer";
  return "status " + std::to_string(response->ResultStatus()) + ", error " +
         Zuqg::Protocol::ResponseExtensions::ToErrorCode(response);
}

std::string Text(const Float3& p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", static_cast<double>(p.X),
                static_cast<double>(p.Y), static_cast<double>(p.Z));
  return text;
}

std::string_view ChannelName(std::uint8_t target) {
  using Zuqg::Protocol::Api::ChatTargetType;
  switch (static_cast<ChatTargetType>(target)) {
    case ChatTargetType::system:
      return "system";
    case ChatTargetType::local:
      return "local";
    case ChatTargetType::party:
      return "party";
    case ChatTargetType::direct:
      return "direct";
  }
  return "other";
}

std::string ChatLine(std::string_view channel, std::int64_t from,
                     const Zuqg::Protocol::Api::String240& message) {
  return std::string(channel) + " chat from user " + std::to_string(from) + ": " +
         Printable(message.Str().value_or(""));
}

double Distance(const Float3& a, const Float3& b) {
  const double dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

void Console::Line(std::string_view text) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
  std::lock_guard lock(_mutex);
  std::printf("%7.3f %.*s\n", seconds, static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

Visitor::Visitor(ZuqgNetworkClient::NetworkClient& client, const ProgramOptions& options,
                 Console& console, const std::atomic<bool>& stopRequested)
    : _client(client),
      _area(options.area),
      _runSeconds(static_cast<double>(options.seconds)),
      _console(console),
      _stopRequested(stopRequested) {}

double Visitor::Now() const {
  return world().Time().RealtimeSeconds();
}

void Visitor::OnFirstFrame() {
  WatchNearbyUsers();
  _visit = StartRoutine(Visit());
}

void Visitor::OnFrame() {
  if (!_stopping && (_stopRequested.load(std::memory_order_relaxed) ||
                     (_runSeconds > 0 && Now() >= _runSeconds))) {
    Stop();
  }
  if (_inRoom && !_stopping) Walk();
}

Engine::Routine Visitor::Visit() {
  _console.Line("signing in to " + _client.ServerAddress + ":" +
                std::to_string(_client.ServerPort) + (_client.UseSsl ? " over TLS" : ""));
  const auto login = _client.LoginAsFuture2();
  co_await login;
  if (!Zuqg::Protocol::ResponseExtensions::IsSuccess(login->Response().Response)) {
    Fail("sign-in failed: " + Describe(login->Response().Response));
    co_return;
  }
  _console.Line("signed in as user " + std::to_string(_client.UserId()));

  _console.Line(_area < 0 ? std::string("entering any area")
                          : "entering area " + std::to_string(_area));
  const auto room = _client.EnterRoomAsFuture2(_area);
  co_await room;
  if (!Zuqg::Protocol::ResponseExtensions::IsSuccess(room->Response().Response)) {
    Fail("entering the area failed: " + Describe(room->Response().Response));
    co_return;
  }
  _console.Line("entered area " + std::to_string(room->Response().AreaId));
  _inRoom = true;
  _walkStartedAt = Now();
}

void Visitor::Walk() {
  // Users start at different points of the circle, so two of them do not stand on each other.
  const double phase = static_cast<double>(_client.UserId() % 8) * std::numbers::pi / 4;
  const double angle = phase + 2 * std::numbers::pi * (Now() - _walkStartedAt) / kLapSeconds;
  auto& player = _client.GetNetworkPlayer();
  player.Position(Float3{static_cast<float>(kRadius * std::cos(angle)), 0,
                         static_cast<float>(kRadius * std::sin(angle))});
  // Facing along the circle (counter-clockwise seen from above), as a yaw from +z in
  // sixteenths of a degree.
  const double heading = std::atan2(-std::sin(angle), std::cos(angle));
  const double degrees = std::fmod(heading * 180 / std::numbers::pi + 360, 360);
  player.Direction(static_cast<std::int16_t>(degrees * 16));
}

void Visitor::WatchNearbyUsers() {
  _client.OnNetworkViewCreated = [this](NetworkView& view) {
    const auto& position = view.GetUserPosition().Position;
    _seen[view.UserId()] = Seen{Now(), position};
    _console.Line("user " + std::to_string(view.UserId()) + " appeared at " + Text(position));
    Greet();
    view.OnUpdate = [this](NetworkView& updated) {
      Seen& seen = _seen[updated.UserId()];
      const auto& now = updated.GetUserPosition().Position;
      if (Now() - seen.reportedAt < kMoveReportSeconds ||
          Distance(now, seen.reportedPosition) < 0.05) {
        return;
      }
      seen = Seen{Now(), now};
      _console.Line("user " + std::to_string(updated.UserId()) + " moved to " + Text(now));
    };
    view.OnDeactivated = [this](NetworkView& gone) {
      // A view the program never attached is deactivated once. Signing off drops every view:
      // that is not the user leaving.
      if (_seen.erase(gone.UserId()) == 0 || _stopping) return;
      _console.Line("user " + std::to_string(gone.UserId()) + " left");
    };
  };
  _client.OnReceiveChatMessage.Subscribe(
      [this](const std::shared_ptr<const Zuqg::Protocol::Api::ReceiveChatMessageResponse>& push) {
        _console.Line(ChatLine("plain", push->From, push->Message));
      });
  _client.OnReceiveChatMessageWithType.Subscribe(
      [this](const std::shared_ptr<const Zuqg::Protocol::Api::ReceiveChatMessageWithTypeResponse>&
                 push) {
        _console.Line(ChatLine(ChannelName(push->Target), push->From, push->Message));
      });
  _client.OnRtDisconnected = [this] {
    if (_stopping) return;
    Fail("lost the real-time connection");
  };
  _client.OnNrtDisconnected = [this] {
    if (_stopping) return;
    Fail("lost the API connection");
  };
}

void Visitor::Greet() {
  if (_greeted || _stopping) return;
  _greeted = true;
  namespace Api = Zuqg::Protocol::Api;
  std::string text = "hello from user " + std::to_string(_client.UserId());
  _console.Line("saying \"" + text + "\"");
  // The answer comes back on the main thread; a line that did not go out is only reported.
  _client.LocalChatWithType(
      world().Clock().UtcNowTicks(), static_cast<std::uint8_t>(Api::ChatMessageType::freeText),
      Api::String240(std::move(text)),
      [this](const std::shared_ptr<const Api::LocalChatWithTypeResponse>& response) {
        if (!Zuqg::Protocol::ResponseExtensions::IsSuccess(response)) {
          _console.Line("the greeting was not sent: " + Describe(response));
        }
      });
}

void Visitor::Fail(const std::string& line) {
  _console.Line(line);
  _failed = true;
  Stop();
}

void Visitor::Stop() {
  if (_stopping) return;
  _stopping = true;
  if (!_inRoom && !_failed) {
    _console.Line("stopped before entering the area");
    _failed = true;
  }
  StopRoutine(_visit);
  StartRoutine(Leave());
}

Engine::Routine Visitor::Leave() {
  _console.Line("shutting down");
  const auto shutdown = _client.ShutdownAsFuture();
  const double giveUpAt = Now() + kShutdownSeconds;
  while (!shutdown->IsComplete() && Now() < giveUpAt) co_await Engine::NextFrame{};
  _console.Line(shutdown->IsComplete() ? "shut down" : "gave up waiting for the servers");
  world().RequestQuit();
}

}  // namespace Zuq::VenueClient
