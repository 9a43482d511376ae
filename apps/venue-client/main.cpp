// venue-client: a headless visitor of the venue. It signs in, enters an area, walks a small
// circle and logs the users around it until its run time is over or SIGINT/SIGTERM arrives, then
// shuts the network client down.
#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/program.h"
#include "apps/venue-client/options.h"
#include "apps/venue-client/visitor.h"
#include "client/network_client.h"
#include "client/util/logger.h"
#include "comm/logger.h"
#include "engine/realtime_loop.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {

using Zuq::VenueClient::Console;
using Zuq::VenueClient::ProgramOptions;

int Run(const ProgramOptions& options) {
  Console console;
  // The framework's connection chatter stays out of the program's log; its warnings do not.
  Zuq::Comm::Logger::Level(Zuq::Comm::LogLevel::Warning);
  auto frameworkLog = std::make_shared<Zuq::VenueClient::FrameworkLog>(console);
  Zuq::Comm::Logger::AddAppender(frameworkLog);
  // The console it writes to goes with this function, however it ends.
  struct Unregister {
    ~Unregister() { Zuq::Comm::Logger::ClearAppenders(); }
  } unregister;
  // The client's progress lines ("API Connected!" and the like) carry no secret.
  ZuqgNetworkClient::util::Logger::PrintImplementations(
      [&console](const std::string& line) { console.Line("client: " + line); });

  Zuq::Engine::WorldOptions worldOptions;
  worldOptions.clock = std::make_unique<Zuq::Engine::SystemClock>();
  worldOptions.targetFrameRate = 30;
  int status = 1;
  {
    Zuq::Engine::World world(std::move(worldOptions));
    world.Log().SetSink([&console](const Zuq::Engine::LogEntry& entry) {
      console.Line(std::string(Zuq::Engine::ToString(entry.level)) + ": " + entry.text);
    });
    auto& object = world.CreateObject("Network");
    auto& client = object.AddComponent<ZuqgNetworkClient::NetworkClient>();
    client.ServerAddress = options.host;
    client.ServerPort = options.port;
    client.UseSsl = options.tls;
    client.Guid = options.guid;
    client.Key = options.key;
    client.RegionId = "JP";
    client.LanguageId = "ja";
    auto& visitor = object.AddComponent<Zuq::VenueClient::Visitor>(
        client, options, console, *frameworkLog, Zuq::Programs::StopRequested());
    Zuq::Engine::RealTimeLoop(world).Run();
    status = visitor.ExitStatus();
  }
  ZuqgNetworkClient::util::Logger::PrintImplementations(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return Zuq::Programs::ProgramMain("venue-client", Zuq::VenueClient::kUsage, argc, argv,
                                    &Zuq::VenueClient::ParseArguments, Run);
}
