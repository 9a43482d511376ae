// Deep links, the web-view add-on's page commands and the login page's token messages.

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/localization/localization.h"
#include "engine/world.h"
#include "foundation/constants/git_revision_hash.h"
#include "foundation/constants/message_scheme.h"
#include "foundation/settings/settings_testing.h"
#include "protocol/responses.h"
#include "startup/boot/error_dialog_hook.h"
#include "startup/boot/hook_url_scheme.h"
#include "startup/boot/web_view_addon.h"

namespace {

using Zuq::Engine::Application;
using Zuq::Engine::CanvasWebView;
using Zuq::Engine::LogLevel;
using Zuq::Engine::WebView;
using Zuq::Engine::World;

// Gives each test its own world and a list of what the hook delivered, in order, with the sender
// of each value.
class BootTest : public ::testing::Test {
 protected:
  // The hook as the start-up scene has it: woken, then disabled until the director is ready.
  HookUrlScheme& MakeHook() {
    auto& object = world_.CreateObject("Hook");
    // The object stays inactive while the hook is added and disabled, so activating it afterwards
    // wakes a hook that is already disabled.
    object.SetActive(false);
    HookUrlScheme& hook = object.AddComponent<HookUrlScheme>();
    hook.SetEnabled(false);
    object.SetActive(true);
    hook.onUrlSchemeHooked.Add([this](const HookUrlScheme::HookParameter& p) {
      delivered_.emplace_back(p.SenderType, p.Value);
    });
    return hook;
  }

  World world_;
  std::vector<std::pair<HookUrlScheme::SenderType, std::string>> delivered_;
};

using Sender = HookUrlScheme::SenderType;

TEST_F(BootTest, ALaunchLinkWaitsForTheHooksFirstFrameAndIsDeliveredOnce) {
  // Set before the hook exists, as for an app started by the link. The final %3D has to arrive
  // decoded as "=".
  Application::Of(world_).launchUrl = "app://eyJ0b2tlbiI6InQxIn0%3D";
  HookUrlScheme& hook = MakeHook();
  world_.StepFrames(3);
  EXPECT_TRUE(delivered_.empty());
  // The link is held as the parameter while the hook is disabled, though no listener has been
  // told.
  ASSERT_TRUE(hook.Parameter());
  hook.SetEnabled(true);
  // Several frames rather than one, so that a second delivery of the same link would show up in
  // the list.
  world_.StepFrames(3);
  EXPECT_EQ(delivered_, (decltype(delivered_){{Sender::DeepLink, "eyJ0b2tlbiI6InQxIn0="}}));

  Application::Of(world_).PostDeepLink("app://a://b");
  EXPECT_EQ(delivered_.back(), std::make_pair(Sender::DeepLink, std::string("a://b")))
      << "a later link at once, everything after the first \"://\"";
  hook.Hook(Sender::WebView, "v");
  EXPECT_EQ(delivered_.back(), std::make_pair(Sender::WebView, std::string("v")));
  hook.Reset();
  EXPECT_FALSE(hook.Parameter());
}

TEST_F(BootTest, ALinkWithoutASchemeSeparatorIsIgnoredWithAWarning) {
  HookUrlScheme& hook = MakeHook();
  hook.SetEnabled(true);
  world_.Step();
  // There is no "://" here. The recognisable word lets the loop below prove that the link's text
  // stays out of the log.
  Application::Of(world_).PostDeepLink("app:SECRET");
  EXPECT_TRUE(delivered_.empty());
  EXPECT_FALSE(hook.Parameter());
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Warning, "ディープリンクを無視しました"));
  for (const auto& entry : world_.Log().Entries()) {
    EXPECT_EQ(entry.text.find("SECRET"), std::string::npos);
  }
  // %2B becomes a plus, which is not then read as a space, and %253D becomes %3D; a second
  // decoding would turn that into "=".
  EXPECT_EQ(HookUrlScheme::DeepLinkValue("app://ab%2Bc%253D"), "ab+c%3D") << "decoded once";
}

// Records the dialogs asked for; each closes at once.
class RecordingDialogs : public IErrorDialogHook {
 public:
  // A coroutine that finishes without waiting, so code that awaits the dialog goes straight on.
  // The response is reduced to its error code, which is all the tests compare.
  Zuq::Engine::Routine ShowRoutine(std::shared_ptr<const Zuq::Comm::Response> response,
                                   bool lock) override {
    shown.push_back(Zuqg::Protocol::ResponseExtensions::ToErrorCode(response.get()));
    locked = lock;
    co_return;
  }
  std::vector<std::string> shown;
  bool locked = false;
};

class WebViewAddonTest : public BootTest {
 protected:
  // The revision and the dialog service are in place before the add-on is created, and the view is
  // added to the object before the add-on. The step then gives the add-on a frame before any test
  // posts a message.
  WebViewAddonTest() {
    world_.LoadSettingsAsset<Util::GitRevisionHashAsset>("Revision").value.value =
        "0123456789abcdef";
    // The world takes ownership; only a plain pointer to the interface is kept, which Dialogs()
    // casts back to the recorder.
    dialogs_ = &world_.SetService<IErrorDialogHook>(std::make_unique<RecordingDialogs>());
    auto& object = world_.CreateObject("WebView");
    view_ = &object.AddComponent<WebView>();
    object.AddComponent<WebViewAddon>();
    view_->Load("https://view.test/page");
    world_.Step();
  }
  bool Post(const std::string& pathAndQuery) {
    return view_->PostMessage(Util::MessageScheme::OriginalScheme + "://" + pathAndQuery);
  }
  RecordingDialogs& Dialogs() { return static_cast<RecordingDialogs&>(*dialogs_); }

  WebView* view_ = nullptr;
  IErrorDialogHook* dialogs_ = nullptr;
};

TEST_F(WebViewAddonTest, TheViewNamesTheAppAndHasNoBackButton) {
  const Application& app = Application::Of(world_);
  // Of the sixteen revision characters set in the fixture, only the first eight appear in the user
  // agent.
  EXPECT_EQ(view_->UserAgent(), std::string(WebView::kDefaultUserAgent) + " ORVEX/" + app.version +
                                    "/" + std::string(ToString(app.platform)) + "/01234567");
  EXPECT_FALSE(view_->BackButtonEnabled());
  EXPECT_EQ(Util::MessageScheme::OriginalScheme, std::string(WebView::kDefaultScheme) + "-orvex");
}

TEST_F(WebViewAddonTest, BrowserOpensOnlyAnHttpUrlElseWarns) {
  // The url parameter is percent-encoded and must be decoded before it is opened.
  ASSERT_TRUE(Post("browser?url=https%3A%2F%2Fnews.test%2Fa"));
  EXPECT_EQ(Application::Of(world_).OpenedUrls(), std::vector<std::string>{"https://news.test/a"});
  // A scheme other than http or https, no parameter at all, and an empty one. Each is still
  // accepted as a message, but answered with a warning that quotes it.
  for (std::string bad : {"browser?url=javascript:void(0)", "browser", "browser?url="}) {
    ASSERT_TRUE(Post(bad));
    EXPECT_TRUE(world_.Log().Contains(
        LogLevel::Warning,
        "パラメータが無効です: " + Util::MessageScheme::OriginalScheme + "://" + bad))
        << bad;
  }
  // Still just the one good URL from above, so none of the bad ones was opened.
  EXPECT_EQ(Application::Of(world_).OpenedUrls().size(), 1u);
  EXPECT_TRUE(view_->Enabled()) << "the view stays open";
  EXPECT_EQ(view_->CurrentUrl(), "https://view.test/page");
}

TEST_F(WebViewAddonTest, CloseEmptiesAndDisablesTheViewAndNothingElse) {
  ASSERT_TRUE(Post("close"));
  world_.StepFrames(2);
  EXPECT_EQ(view_->CurrentUrl(), "");
  EXPECT_FALSE(view_->Enabled());
  // Sets close apart from an unknown command, which also disables the view but then shows a dialog
  // and quits.
  EXPECT_TRUE(Dialogs().shown.empty());
  EXPECT_FALSE(Application::Of(world_).QuitRequested());
}

TEST_F(WebViewAddonTest, AnyOtherCommandShowsUpdateRequiredThenQuits) {
  ASSERT_TRUE(Post("whatever"));
  world_.StepFrames(2);
  EXPECT_FALSE(view_->Enabled());
  EXPECT_EQ(Dialogs().shown, std::vector<std::string>{"0-0002-00104"});
  // The dialog is asked for with its lock argument set, and the application quits once it has
  // closed.
  EXPECT_TRUE(Dialogs().locked);
  EXPECT_TRUE(Application::Of(world_).QuitRequested());
}

TEST_F(WebViewAddonTest, MessagesOfTheViewsOwnSchemeAreNotTheAddOns) {
  // The same command as in the test before, under the other scheme: the scheme alone decides
  // whether the add-on reacts.
  ASSERT_TRUE(view_->PostMessage(std::string(Util::MessageScheme::DefaultScheme) + "://whatever"));
  world_.StepFrames(2);
  EXPECT_TRUE(view_->Enabled());
  EXPECT_TRUE(Dialogs().shown.empty());
}

class LoginWebViewTest : public BootTest {
 protected:
  LoginWebViewTest() {
    // The login URL is listed per language, so a locale has to be selected before the login
    // component wakes.
    auto& localization = Zuq::Engine::Localization::Of(world_);
    localization.AddLocale({"ja", "Japanese"});
    localization.SelectLocale("ja");
    world_.LoadSettingsAsset<Util::HostSettings>(
        "HostSettings",
        Util::Testing::HostDocument(
            {{"loginUrlWebView", {{{"language", "ja"}, {"url", "https://view.test/login"}}}}}));
    hook_ = &MakeHook();
    hook_->SetEnabled(true);
    auto& viewObject = world_.CreateObject("Canvas");
    viewObject.SetActive(false);
    view_ = &viewObject.AddComponent<CanvasWebView>();
    auto& login = world_.CreateObject("Login");
    login.SetActive(false);
    // The view is assigned while the login object is inactive, so the component already has it
    // when it wakes on activation.
    login.AddComponent<LoginWebView>().canvasWebView = view_;
    login.SetActive(true);
    world_.Step();
  }
  HookUrlScheme* hook_ = nullptr;
  CanvasWebView* view_ = nullptr;
};

TEST_F(LoginWebViewTest, ATokenFromTheLoginPageReachesTheHook) {
  EXPECT_EQ(view_->initialUrl, "https://view.test/login");
  // The fixture left the view's object inactive, so it was the login component that activated it.
  EXPECT_TRUE(view_->sceneObject().ActiveInHierarchy());
  view_->PostInitialized();
  view_->PostMessage(R"({"value":"encoded-token"})");
  EXPECT_EQ(delivered_, (decltype(delivered_){{Sender::WebView, "encoded-token"}}));
}

TEST_F(LoginWebViewTest, MessagesFromAnotherPageOrNotOfTheFormAreLoggedAndIgnored) {
  view_->PostInitialized();
  // Not JSON, an array instead of an object, a value that is not text, and an object without a
  // value.
  for (const char* bad : {"not json", "[1]", R"({"value":1})", R"({"other":"x"})"}) {
    view_->PostMessage(bad);
  }
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Warning, "ログインページのメッセージが無効です"));
  view_->PostNavigated("https://elsewhere.example/login");
  view_->PostMessage(R"({"value":"foreign-token"})");
  // The right host and path but http instead of https, which must count as another page too.
  view_->PostNavigated("http://view.test/login");
  view_->PostMessage(R"({"value":"plain-token"})");
  EXPECT_TRUE(delivered_.empty());
  EXPECT_FALSE(hook_->Parameter());
  for (const auto& entry : world_.Log().Entries()) {
    // Both refused values contain "token", so one search covers them, and it also bars the word
    // from the warning texts.
    EXPECT_EQ(entry.text.find("token"), std::string::npos) << entry.text;
  }
}

}  // namespace
