// The download gate against the dev server's web role (real TLS) and a temporary bundle cache,
// its dialogs answered the way a user would.

#include "startup/resource_gate/resource_gate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "devserver/server.h"
#include "engine/application.h"
#include "engine/assets/asset_catalog.h"
#include "engine/http/curl_transport.h"
#include "engine/input/input_components.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "foundation/input/additional_input_initializer.h"
#include "foundation/input/control_input_manager.h"

namespace {

namespace fs = std::filesystem;
using Zuq::DevServer::Reply;
using Zuq::DevServer::Role;
using Zuq::Engine::BundleCatalog;
using Zuq::Engine::FormatArgument;
using Zuq::Engine::RemoteBundle;
using Zuq::Engine::SceneObject;

// One record for each dialog instance, in opening order. texts gathers each string its setter
// sends out, so back() is what the user would see last.
struct Opened {
  std::string window;
  std::vector<std::string> texts;
};

class ResourceGateTest : public ::testing::Test {
 protected:
  // server_ is built from Options() in the initializer list, before the world and the transport
  // exist. The web root therefore has to be on disk by the time the server starts.
  ResourceGateTest() : server_(Options()) {
    std::ofstream(root_ / "ca.pem") << server_.pki()->root_pem();
    Zuq::Engine::HttpOptions http;
    http.caFile = (root_ / "ca.pem").string();
    auto transport = std::make_unique<Zuq::Engine::CurlTransport>(http);
    // The raw pointer is taken before Install receives ownership; StepUntil needs it to wait on
    // the sockets.
    transport_ = transport.get();
    Zuq::Engine::Http::Install(world_, std::move(transport));
    auto& input = Zuq::Engine::InputSystem::Install(
        world_, std::make_unique<Zuq::Engine::ScriptedInputSource>());
    input.Mapper().Configure(Util::DefaultInputMap());
    auto& ui = world_.CreateObject("UI");
    ui.AddComponent<Zuq::Engine::UiInputModule>();
    ui.AddComponent<Zuq::Engine::EventSystem>();
    layers_ = &ui.AddComponent<Util::UiLayerManager>();
    ui.AddComponent<Util::ControlInputManager>();
    // F1 keeps one decimal. The progress text prints argument 1 before argument 0, so the order of
    // the arguments matters to the expected strings.
    AddDialog<ConfirmationDialog>("DownloadConfirmationDialog", "{0:F1} MB");
    AddDialog<ConfirmationDialog>("RetryConfirmationDialog", "retry?");
    AddDialog<DownloadProgressDialog>("DownloadProgressDialog", "{1:F1} / {0:F1} MB");
    BundleCatalog::Of(world_).SetCacheFolder(cache_);
  }
  // The path depends only on the process id, so tests run in one process share it. Removing the
  // root, which also holds the cache, lets the next test begin with nothing cached.
  ~ResourceGateTest() override { fs::remove_all(root_); }

  // Runs while server_ is being initialized, so it may use only members declared above server_,
  // which here is root_.
  Zuq::DevServer::ServerOptions Options() {
    fs::create_directories(root_ / "content" / "bundles");
    std::ofstream(root_ / "content" / "bundles" / "b1") << std::string(1000, 'a');
    std::ofstream(root_ / "content" / "bundles" / "b2") << std::string(3000, 'b');
    Zuq::DevServer::ServerOptions o;
    o.web = true;
    // WebRequests() counts from this recording.
    o.record = true;
    o.tick = std::chrono::milliseconds(0);
    o.content_dir = (root_ / "content").string();
    return o;
  }

  template <class Dialog>
  void AddDialog(const std::string& name, std::string text) {
    // The gate opens its windows by name and the catalogue finds them by this key, so the prefix
    // and the name must match the gate's exactly.
    Zuq::Engine::AssetCatalog::Of(world_).AddPrefab(
        "Window/ResourceGate/" + name, [this, name, text](SceneObject& root) {
          root.AddComponent<Zuq::Engine::RectTransform>();
          root.AddComponent<Zuq::Engine::Canvas>();
          root.AddComponent<Util::DialogControlModeApplier>();
          auto& setter = root.AddComponent<LocalizedTextSetter>();
          // English alone is enough, because the setter falls back to it for other device
          // languages.
          setter.entries = {{Zuq::Engine::SystemLanguage::English, text}};
          auto& dialog = root.AddComponent<Dialog>();
          dialog.messageSetter = &setter;
          // The builder also runs to make the template itself. Recording that run would add
          // windows nobody opened and break the tests that compare opened_.
          if (root.IsTemplate()) return;
          opened_.push_back({name, {}});
          // The listener keeps an index and not a reference: opened_ grows as further dialogs
          // open, and a reallocation would leave a reference dangling.
          std::size_t index = opened_.size() - 1;
          setter.text.Add(
              [this, index](const std::string& t) { opened_[index].texts.push_back(t); });
        });
  }

  // The URL is composed while name still holds its text; the moves come afterwards. The size is
  // only what the catalogue declares and may differ from the file the server holds.
  RemoteBundle Bundle(std::string name, std::string hash, std::uint64_t size) {
    std::string url =
        "https://localhost:" + std::to_string(server_.port(Role::Web)) + "/bundles/" + name;
    return {std::move(name), std::move(hash), size, std::move(url)};
  }
  // Mirrors the cache layout, name/hash/data. The content is six bytes whatever size the catalogue
  // declares, so a bundle cached this way counts as present by its folder and not by its length.
  void Cache(const std::string& name, const std::string& hash) {
    fs::create_directories(cache_ / name / hash);
    std::ofstream(cache_ / name / hash / "data") << "cached";
  }

  // Steps until `done` holds; each frame waits a little for the sockets.
  bool StepUntil(const std::function<bool()>& done) {
    // The condition is checked before the first step, so one that already holds costs no frame,
    // and once more after the last step. At 2 ms a wait, 3000 rounds give up after roughly 6 s of
    // waiting plus the steps themselves.
    for (int i = 0; i < 3000; ++i) {
      if (done()) return true;
      transport_->WaitForActivity(std::chrono::milliseconds(2));
      world_.Step();
    }
    return done();
  }
  // Waits for the dialog `name` to be focused, then answers it.
  void Answer(const std::string& name, bool submit) {
    ConfirmationDialog* dialog = nullptr;
    // A failed ASSERT_TRUE returns from Answer only, not from the test that called it; the dialog
    // is then not touched.
    ASSERT_TRUE(StepUntil([&] {
      // The cast gives null for the progress dialog. Both confirmation dialogs share one class, so
      // the name of the window opened last tells them apart.
      dialog = dynamic_cast<ConfirmationDialog*>(layers_->UiLayerFocused());
      return dialog && !opened_.empty() && opened_.back().window == name;
    })) << name;
    submit ? dialog->Submit() : dialog->Cancel();
  }
  std::size_t WebRequests() { return server_.recorder().Requests(Role::Web).size(); }

  // Declaration order matters here: root_ and cache_ come before server_, whose options need
  // root_, and world_ is destroyed before server_, so the transport goes while the server still
  // exists.
  fs::path root_ = fs::temp_directory_path() / ("zuq-gate-" + std::to_string(getpid()));
  fs::path cache_ = root_ / "cache";
  Zuq::DevServer::VenueServer server_;
  Zuq::Engine::World world_;
  Zuq::Engine::CurlTransport* transport_ = nullptr;
  Util::UiLayerManager* layers_ = nullptr;
  std::vector<Opened> opened_;
};

TEST_F(ResourceGateTest, EverythingCachedAnswersTrueWithoutADialog) {
  BundleCatalog::Of(world_).AddKey("Essentials",
                                   {Bundle("b1", "h1", 1000), Bundle("b2", "h2", 3000)});
  Cache("b1", "h1");
  Cache("b2", "h2");
  Util::Future<bool> gate = ResourceGate::EnsureResourceDownloadedAsFuture("Essentials");
  ASSERT_TRUE(StepUntil([&] { return gate.IsComplete(); }));
  EXPECT_TRUE(gate.Result());
  // With both bundles cached, neither the question nor the progress window may open, and the
  // missing size must be worked out without a request.
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(WebRequests(), 0u);
}

TEST_F(ResourceGateTest, ADeclinedDownloadAnswersFalseAndFetchesNothing) {
  // The sizes add up to 157,286,400 bytes, which is 150 * 1024 * 1024, so the dialog must divide
  // by 1,048,576 to read "150.0 MB". The server's b1 is far smaller, which does not matter because
  // nothing is fetched.
  BundleCatalog::Of(world_).AddKey(
      "Essentials", {Bundle("b1", "h1", 157'286'400 - 3000), Bundle("b2", "h2", 3000)});
  Util::Future<bool> gate = ResourceGate::EnsureResourceDownloadedAsFuture("Essentials");
  Answer("DownloadConfirmationDialog", false);
  ASSERT_TRUE(StepUntil([&] { return gate.IsComplete(); }));
  EXPECT_FALSE(gate.Result());
  // Also guards the index below, and shows that declining leads to no retry question.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].texts.back(), "150.0 MB") << "the size in MB, fraction kept";
  EXPECT_EQ(WebRequests(), 0u);
}

TEST_F(ResourceGateTest, AFailedDownloadRetriedAsksTheSizeAndAgainBeforeItSucceeds) {
  BundleCatalog::Of(world_).AddKey("Essentials",
                                   {Bundle("b1", "h1", 1000), Bundle("b2", "h2", 3000)});
  Cache("b1", "h1");
  // Scripts a 500 for the first web request. b1 is cached, so that request is the one for b2; the
  // second attempt is served normally.
  server_.Script(Role::Web, 0, Reply{.status = 500});
  Util::Future<bool> gate = ResourceGate::EnsureResourceDownloadedAsFuture("Essentials");
  // The retry answer leads back to the size question and not straight to the download, so three
  // answers are needed.
  Answer("DownloadConfirmationDialog", true);
  Answer("RetryConfirmationDialog", true);
  Answer("DownloadConfirmationDialog", true);
  ASSERT_TRUE(StepUntil([&] { return gate.IsComplete(); }));
  EXPECT_TRUE(gate.Result());
  std::vector<std::string> windows;
  for (const Opened& o : opened_) windows.push_back(o.window);
  EXPECT_EQ(windows,
            (std::vector<std::string>{"DownloadConfirmationDialog", "DownloadProgressDialog",
                                      "RetryConfirmationDialog", "DownloadConfirmationDialog",
                                      "DownloadProgressDialog"}));
  // Only b2 is missing: 3000 / 1,048,576 is about 0.003 MB, which one decimal shows as 0.0.
  EXPECT_EQ(opened_[3].texts.back(), "0.0 MB") << "asked again, with the size queried again";
  EXPECT_EQ(opened_[4].texts.back(), "0.0 / 0.0 MB");
  EXPECT_EQ(WebRequests(), 2u) << "b2 twice; b1 was cached";
  // Reads the file back from the cache to show that the served bytes were stored, not just that
  // the gate answered true.
  std::ifstream data(cache_ / "b2" / "h2" / "data");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(data), {}), std::string(3000, 'b'));
}

TEST_F(ResourceGateTest, StaleFoldersAndVersionsGoCurrentOnesStay) {
  BundleCatalog::Of(world_).AddKey("Essentials", {Bundle("b1", "h1", 1000)});
  Cache("b1", "h1");
  // "old" is another version of a bundle the catalogue names, while "gone" is a bundle it does not
  // name; the two cases are cleaned separately.
  Cache("b1", "old");
  Cache("gone", "x");
  Util::Future<bool> gate = ResourceGate::EnsureResourceDownloadedAsFuture("Essentials");
  ASSERT_TRUE(StepUntil([&] { return gate.IsComplete(); }));
  EXPECT_TRUE(gate.Result());
  EXPECT_TRUE(fs::exists(cache_ / "b1" / "h1" / "data"));
  EXPECT_FALSE(fs::exists(cache_ / "b1" / "old"));
  EXPECT_FALSE(fs::exists(cache_ / "gone"));
}

TEST_F(ResourceGateTest, AnEmptyCatalogueDeletesNothingAndBadNamesAreRefused) {
  // No key has been added, so by the cleaning rule each cached folder would look stale. The gate
  // has to leave the cache alone in that case.
  Cache("kept", "x");
  Util::Future<bool> gate = ResourceGate::EnsureResourceDownloadedAsFuture("Essentials");
  ASSERT_TRUE(StepUntil([&] { return gate.IsComplete(); }));
  EXPECT_FALSE(gate.Result()) << "an unknown key has no size";
  EXPECT_TRUE(fs::exists(cache_ / "kept" / "x" / "data"));
  // Name and hash become folder names in the cache, so parts that climb out of it are refused, and
  // the refused key stays unregistered.
  EXPECT_FALSE(BundleCatalog::Of(world_).AddKey("Bad", {Bundle("..", "h", 1)}));
  EXPECT_FALSE(BundleCatalog::Of(world_).AddKey("Bad", {Bundle("b", "../../x", 1)}));
  EXPECT_FALSE(BundleCatalog::Of(world_).Dependencies("Bad"));
}

TEST(LocalizedTextSetterTest, TheDevicesLanguageElseEnglishElseNothing) {
  using Zuq::Engine::SystemLanguage;
  Zuq::Engine::World world;
  Zuq::Engine::Application::Of(world).systemLanguage = SystemLanguage::Japanese;
  auto make = [&](std::vector<LocalizedTextSetter::Entry> entries) {
    std::vector<std::string> texts;
    auto& object = world.CreateObject("Text");
    // While the object is inactive, OnWake is held back until the entries and the listener are in
    // place. Otherwise the unformatted text sent on waking would be missed.
    object.SetActive(false);
    auto& setter = object.AddComponent<LocalizedTextSetter>();
    setter.entries = std::move(entries);
    // The listener lives on in the world after make returns, so it shares ownership of the sink
    // and does not refer to a local.
    auto sink = std::make_shared<std::vector<std::string>>();
    setter.text.Add([sink](const std::string& t) { sink->push_back(t); });
    object.SetActive(true);
    const FormatArgument arguments[] = {1.5};
    setter.UpdateArguments(arguments);
    return *sink;
  };
  // The first string is the raw entry sent on waking, the second the result of UpdateArguments
  // with 1.5.
  EXPECT_EQ(make({{SystemLanguage::English, "en {0}"}, {SystemLanguage::Japanese, "ja {0}"}}),
            (std::vector<std::string>{"ja {0}", "ja 1.5"}));
  EXPECT_EQ(make({{SystemLanguage::English, "en {0}"}}),
            (std::vector<std::string>{"en {0}", "en 1.5"}));
  // With neither the device's language nor English among the entries, both waking and
  // UpdateArguments stay silent.
  EXPECT_TRUE(make({{SystemLanguage::French, "fr"}}).empty());
}

}  // namespace
