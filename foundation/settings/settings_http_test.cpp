// Host settings and settings texts over real libcurl and the loopback HTTPS test server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "comm/testing/test_pki.h"
#include "engine/http/curl_transport.h"
#include "engine/http/testing/http_test_server.h"
#include "engine/scene_object.h"
#include "foundation/settings/host_settings.h"
#include "foundation/settings/settings_testing.h"
#include "foundation/settings/text_auto_loader.h"

namespace Util {
namespace {

using nlohmann::json;
using Zuq::Engine::LogLevel;
using Zuq::Engine::Testing::HttpTestRoute;
using Zuq::Engine::Testing::HttpTestServer;

// Built on the first call and then shared by all tests of the process, so the server's chain and
// the CA written for the client come from the same set of certificates.
const Zuq::Comm::Testing::TestPki& Pki() {
  static const Zuq::Comm::Testing::TestPki pki = Zuq::Comm::Testing::TestPki::Make();
  return pki;
}

class SettingsHttpTest : public ::testing::Test {
 protected:
  // The server sends its leaf with the intermediate, while the client's CA file holds only the
  // root, so verification needs both ends set up from the same Pki(). The process id in the file
  // name keeps test processes running side by side from overwriting each other's file.
  SettingsHttpTest()
      : caPath_(std::filesystem::temp_directory_path() /
                ("zuq-settings-ca-" + std::to_string(getpid()) + ".pem")),
        server_({Pki().leaf, {Pki().intermediate.certificate}}) {
    Zuq::Engine::Testing::WritePemFile(caPath_, {Pki().ca.certificate});
    Zuq::Engine::HttpOptions options;
    options.caFile = caPath_.string();
    auto owned = std::make_unique<Zuq::Engine::CurlTransport>(options);
    // The raw pointer is taken before the move, because `owned` is null afterwards and RunUntil
    // still needs the transport.
    transport_ = owned.get();
    Zuq::Engine::Http::Install(world_, std::move(owned));
  }
  ~SettingsHttpTest() override { std::filesystem::remove(caPath_); }

  // Runs frames until `done`; each frame waits for socket activity. Bounded, so a broken
  // transfer fails the test instead of hanging it.
  template <class F>
  void RunUntil(F done) {
    // The condition is tested before each frame, so one that already holds runs none. With full 20
    // ms waits, 2000 passes come to about 40 s.
    for (int i = 0; i < 2000 && !done(); ++i) {
      transport_->WaitForActivity(std::chrono::milliseconds(20));
      world_.Step();
    }
    // A failed ASSERT returns from this helper only; the calling test goes on to its own checks.
    ASSERT_TRUE(done());
  }

  std::filesystem::path caPath_;
  // Declared before world_, so it is destroyed after it.
  HttpTestServer server_;
  Zuq::Engine::World world_;
  Zuq::Engine::CurlTransport* transport_ = nullptr;
};

TEST_F(SettingsHttpTest, AnAllowedOverrideFetchedOverHttpsReplacesTheProfile) {
  json entry = Testing::HostDocument()["entries"][0];
  // The same address for each platform, so the test does not depend on which one the application
  // reports.
  entry["hostSettingsUrl"] = {{"standalone", server_.Url("/hosts.json")},
                              {"android", server_.Url("/hosts.json")},
                              {"ios", server_.Url("/hosts.json")}};
  HostSettings& hosts = world_.LoadSettingsAsset<HostSettings>(
      "HostSettings", Testing::HostDocument({{"entries", json::array({entry})},
                                             {"overrideAllowedHosts", {"acc2.test"}}}));
  // The served document is the profile's own overridable settings with one host changed,
  // "acc.test" to "acc2.test", and that host is the one listed in overrideAllowedHosts above.
  json document = Testing::HostDocument()["entries"][0]["overridableSettings"];
  document["accountServerHostApi"] = "acc2.test";
  server_.Route("/hosts.json", HttpTestRoute::Body(document.dump()));
  auto& host = world_.CreateObject("Runner").AddComponent<Testing::RoutineHost>();
  host.StartRoutine(hosts.TryOverrideRoutine());
  // This info entry marks the end of the override; ApiHost() is read only after it.
  RunUntil([&] { return world_.Log().Contains(LogLevel::Info, "接続先を代替しました"); });
  EXPECT_EQ(hosts.ApiHost(), "acc2.test");
  EXPECT_EQ(world_.Log().Count(LogLevel::Warning), 0u);
}

TEST_F(SettingsHttpTest, ALoaderHandsTheFetchedTextToItsSubscribers) {
  world_.LoadSettingsAsset<HostSettings>(
      "HostSettings",
      Testing::HostDocument(
          {{"indexedUrls", {{{"id", "Main"}, {"url", server_.Url("/main.json")}}}}}));
  server_.Route("/main.json", HttpTestRoute::Body(R"({"open": true})"));
  // The id is set before the loader wakes, and it must equal the "Main" of indexedUrls.
  auto& loader = Testing::AddConfigured<TextAutoLoader>(world_, "Loader",
                                                        [](TextAutoLoader& l) { l.id = "Main"; });
  std::vector<std::string> seen;
  loader.AddOnUpdate(nullptr, [&](const std::string& text) { seen.push_back(text); });
  RunUntil([&] { return !seen.empty(); });
  // Comparing the whole list also checks that the text arrived once only and unaltered.
  EXPECT_EQ(seen, std::vector<std::string>{R"({"open": true})"});
}

}  // namespace
}  // namespace Util
