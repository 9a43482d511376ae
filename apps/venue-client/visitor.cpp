#include "apps/venue-client/visitor.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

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

std::string ChatLine(std::string_view channel, std::int64_t from, std::string_view text) {
  return std::string(channel) + " chat from user " + std::to_string(from) + ": " + Printable(text);
}

// The venue's chat text of a typed line: the format version, then the text.
constexpr char kChatFormatVersion = '0';

// How long after the first other user appeared the greeting goes out.
constexpr double kGreetingDelaySeconds = 1.0;

std::string_view WithoutFormatVersion(std::string_view text) {
  if (!text.empty() && text.front() == kChatFormatVersion) text.remove_prefix(1);
  return text;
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

std::string CauseOf(std::string_view error) {
  // The packet reader's own texts for the faults that break a stream.
  static constexpr std::pair<std::string_view, std::string_view> kFramingFaults[] = {
      {"Packet CRC unmatched", "packet checksum mismatch"},
      {"Invalid Packet Length:Too Long", "packet longer than 5000 bytes"},
  };
  for (const auto& [logged, words] : kFramingFaults) {
    if (error.starts_with(logged)) return std::string(words);
  }
  return Printable(error);
}

void FrameworkLog::DispatchEvent(const Comm::LogEvent& event) {
  if (event.Level == Comm::LogLevel::Error) {
    std::lock_guard lock(mutex_);
    lastError_ = event.Message;
  }
  console_.Line(Comm::ConsoleLogAppender::FormatLine(event));
}

std::string FrameworkLog::TakeLastError() {
  std::lock_guard lock(mutex_);
  return std::exchange(lastError_, {});
}

void Console::Line(std::string_view text) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::lock_guard lock(mutex_);
  std::fprintf(out_, "%7.3f %.*s\n", seconds, static_cast<int>(text.size()), text.data());
  std::fflush(out_);
}

Visitor::Visitor(ZuqgNetworkClient::NetworkClient& client, const ProgramOptions& options,
                 Console& console, FrameworkLog& frameworkLog,
                 const std::atomic<bool>& stopRequested)
    : client_(client),
      area_(options.area),
      runSeconds_(static_cast<double>(options.seconds)),
      console_(console),
      frameworkLog_(frameworkLog),
      stopRequested_(stopRequested) {}

std::string Visitor::Lost(std::string_view connection) {
  std::string line = "lost the " + std::string(connection) + " connection";
  if (std::string error = frameworkLog_.TakeLastError(); !error.empty())
    line += ": " + CauseOf(error);
  return line;
}

std::string Visitor::Describe(const ZuqgNetworkClient::Session::ResponsePtr& response) {
  if (response) {
    return "status " + std::to_string(response->ResultStatus()) + ", error " +
           Zuqg::Protocol::ResponseExtensions::ToErrorCode(response);
  }
  // A request cut off by a lost connection gets no answer before the loss is reported.
  const auto state = client_.API()->SessionState();
  if (state != ZuqgNetworkClient::Session::State::Connected) return Lost("API");
  return "no answer";
}

double Visitor::Now() const {
  return world().Time().RealtimeSeconds();
}

void Visitor::OnFirstFrame() {
  WatchNearbyUsers();
  visit_ = StartRoutine(Visit());
}

void Visitor::OnFrame() {
  if (!stopping_ && (stopRequested_.load(std::memory_order_relaxed) ||
                     (runSeconds_ > 0 && Now() >= runSeconds_))) {
    Stop();
  }
  if (inRoom_ && !stopping_) Walk();
  if (greetAt_ && Now() >= *greetAt_) Greet();
}

Engine::Routine Visitor::Visit() {
  console_.Line("signing in to " + client_.ServerAddress + ":" +
                std::to_string(client_.ServerPort) + (client_.UseSsl ? " over TLS" : ""));
  const auto login = client_.LoginAsFuture2();
  co_await login;
  if (!Zuqg::Protocol::ResponseExtensions::IsSuccess(login->Response().Response)) {
    Fail("sign-in failed: " + Describe(login->Response().Response));
    co_return;
  }
  console_.Line("signed in as user " + std::to_string(client_.UserId()));

  console_.Line(area_ < 0 ? std::string("entering any area")
                          : "entering area " + std::to_string(area_));
  const auto room = client_.EnterRoomAsFuture2(area_);
  co_await room;
  if (!Zuqg::Protocol::ResponseExtensions::IsSuccess(room->Response().Response)) {
    Fail("entering the area failed: " + Describe(room->Response().Response));
    co_return;
  }
  console_.Line("entered area " + std::to_string(room->Response().AreaId));
  inRoom_ = true;
  walkStartedAt_ = Now();
}

void Visitor::Walk() {
  // Users start at different points of the circle, so two of them do not stand on each other.
  const double phase = static_cast<double>(client_.UserId() % 8) * std::numbers::pi / 4;
  const double angle = phase + 2 * std::numbers::pi * (Now() - walkStartedAt_) / kLapSeconds;
  auto& player = client_.GetNetworkPlayer();
  player.Position(Float3{static_cast<float>(kRadius * std::cos(angle)), 0,
                         static_cast<float>(kRadius * std::sin(angle))});
  // Facing along the circle (counter-clockwise seen from above), as a yaw from +z in
  // sixteenths of a degree.
  const double heading = std::atan2(-std::sin(angle), std::cos(angle));
  const double degrees = std::fmod(heading * 180 / std::numbers::pi + 360, 360);
  player.Direction(static_cast<std::int16_t>(degrees * 16));
}

void Visitor::WatchNearbyUsers() {
  client_.OnNetworkViewCreated.Subscribe([this](NetworkView& view) {
    const auto& position = view.GetUserPosition().Position;
    seen_[view.UserId()] = Seen{Now(), position};
    console_.Line("user " + std::to_string(view.UserId()) + " appeared at " + Text(position));
    if (!greetAt_) greetAt_ = Now() + kGreetingDelaySeconds;
    view.OnUpdate = [this](NetworkView& updated) {
      Seen& seen = seen_[updated.UserId()];
      const auto& now = updated.GetUserPosition().Position;
      if (Now() - seen.reportedAt < kMoveReportSeconds ||
          Distance(now, seen.reportedPosition) < 0.05) {
        return;
      }
      seen = Seen{Now(), now};
      console_.Line("user " + std::to_string(updated.UserId()) + " moved to " + Text(now));
    };
    view.OnDeactivated = [this](NetworkView& gone) {
      // A view the program never attached is deactivated once. Signing off drops every view:
      // that is not the user leaving.
      if (seen_.erase(gone.UserId()) == 0 || stopping_) return;
      console_.Line("user " + std::to_string(gone.UserId()) + " left");
    };
  });
  client_.OnReceiveChatMessage.Subscribe(
      [this](const std::shared_ptr<const Zuqg::Protocol::Api::ReceiveChatMessageResponse>& push) {
        console_.Line(ChatLine("plain", push->From, push->Message.Str().value_or("")));
      });
  client_.OnReceiveChatMessageWithType.Subscribe(
      [this](const std::shared_ptr<const Zuqg::Protocol::Api::ReceiveChatMessageWithTypeResponse>&
                 push) {
        const std::string text = push->Message.Str().value_or("");
        console_.Line(ChatLine(ChannelName(push->Target), push->From, WithoutFormatVersion(text)));
      });
  client_.OnRtDisconnected.Subscribe([this] {
    if (stopping_) return;
    Fail(Lost("real-time"));
  });
  client_.OnNrtDisconnected.Subscribe([this] {
    if (stopping_) return;
    Fail(Lost("API"));
  });
}

void Visitor::Greet() {
  if (greeted_ || stopping_) return;
  greeted_ = true;
  namespace Api = Zuqg::Protocol::Api;
  std::string text = "hello from user " + std::to_string(client_.UserId());
  console_.Line("saying \"" + text + "\"");
  // The answer comes back on the main thread; a line that did not go out is only reported.
  client_.LocalChatWithType(
      world().Clock().UtcNowTicks(), static_cast<std::uint8_t>(Api::ChatMessageType::freeText),
      Api::String240(kChatFormatVersion + std::move(text)),
      [this](const std::shared_ptr<const Api::LocalChatWithTypeResponse>& response) {
        if (!Zuqg::Protocol::ResponseExtensions::IsSuccess(response)) {
          console_.Line("the greeting was not sent: " + Describe(response));
        }
      });
}

void Visitor::Fail(const std::string& line) {
  console_.Line(line);
  failed_ = true;
  Stop();
}

void Visitor::Stop() {
  if (stopping_) return;
  stopping_ = true;
  if (!inRoom_ && !failed_) {
    console_.Line("stopped before entering the area");
    failed_ = true;
  }
  StopRoutine(visit_);
  StartRoutine(Leave());
}

Engine::Routine Visitor::Leave() {
  console_.Line("shutting down");
  const auto shutdown = client_.ShutdownAsFuture();
  const double giveUpAt = Now() + kShutdownSeconds;
  while (!shutdown->IsComplete() && Now() < giveUpAt) co_await Engine::NextFrame{};
  console_.Line(shutdown->IsComplete() ? "shut down" : "gave up waiting for the servers");
  world().RequestQuit();
}

}  // namespace Zuq::VenueClient
