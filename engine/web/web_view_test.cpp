/*
 * Drives the page-message parser, both embedded web views and the application service with no page
 * or browser behind them. The Post... calls stand in for the page or platform, handlers append
 * what reaches them to local vectors, and the checks compare those records with the stored state.
 * Tests that need components or services build a World of their own, so nothing carries over
 * between them.
 */
#include "engine/web/web_view.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

TEST(WebViewMessageTest, SchemePathAndArgumentsArePercentDecodedOnce) {
  struct Case {
    std::string_view raw;
    std::string scheme, path;
    std::map<std::string, std::string, std::less<>> args;
  };
  // In the third case "%2B" becomes "+" and "%25" becomes "%", and the "3D" after it is left
  // alone, which gives "tok+x%3D"; a second decoding pass would turn that into "tok+x=". Its query
  // also shows that the later "a" wins, a bare "b" gets an empty value, the empty piece in "&&"
  // adds nothing and "%zz" stays as it is.
  const Case cases[] = {
      {"app-orvex://browser?url=https%3A%2F%2Fa.example%2Fp%3Fq%3D1",
       "app-orvex",
       "browser",
       {{"url", "https://a.example/p?q=1"}}},
      {"app://close", "app", "close", {}},
      {"app://tok%2Bx%253D?a=1&b&a=2&&c=%zz",
       "app",
       "tok+x%3D",
       {{"a", "2"}, {"b", ""}, {"c", "%zz"}}},
      {"app://a://b", "app", "a://b", {}},
  };
  for (const Case& c : cases) {
    std::optional<WebViewMessage> message = WebViewMessage::Parse(c.raw);
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(message) << c.raw;
    EXPECT_EQ(message->scheme, c.scheme);
    EXPECT_EQ(message->path, c.path) << c.raw;
    EXPECT_EQ(message->args, c.args) << c.raw;
    EXPECT_EQ(message->rawMessage, c.raw);
  }
  EXPECT_FALSE(WebViewMessage::Parse("no scheme here"));
}

TEST(WebViewTest, OnlyRegisteredSchemesReachTheScene) {
  World world;
  auto& view = world.CreateObject("View").AddComponent<WebView>();
  std::vector<std::string> paths;
  view.MessageReceived.Add([&](const WebViewMessage& m) { paths.push_back(m.path); });
  view.RegisterUrlScheme("mine");
  EXPECT_TRUE(view.PostMessage("mine://one"));
  EXPECT_FALSE(view.PostMessage("other://two"));
  // Text without "://" does not parse, so it is refused before any scheme is compared.
  EXPECT_FALSE(view.PostMessage("garbage"));
  EXPECT_EQ(paths, std::vector<std::string>{"one"});
  view.Load("https://a.example/");
  view.PostNavigated("https://b.example/");
  EXPECT_EQ(view.CurrentUrl(), "https://b.example/");
  // Load and PostNavigated each add one entry, hence two.
  EXPECT_EQ(view.LoadedUrls().size(), 2u);
}

TEST(CanvasWebViewTest, InitializedOnceThenShowsItsInitialUrlAndPassesMessages) {
  World world;
  auto& view = world.CreateObject("Canvas").AddComponent<CanvasWebView>();
  view.initialUrl = "https://login.example/";
  int initialized = 0;
  std::vector<std::string> texts;
  view.Initialized.Add([&] { ++initialized; });
  view.MessageReceived.Add([&](const std::string& t) { texts.push_back(t); });
  // Sent before initialization, so it must be dropped, not queued: only "{}" may appear in
  // `texts`.
  view.PostMessage("too early");
  view.PostInitialized();
  // The repeated call must not raise Initialized again.
  view.PostInitialized();
  view.PostMessage("{}");
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(view.CurrentUrl(), "https://login.example/");
  EXPECT_EQ(texts, std::vector<std::string>{"{}"});
}

TEST(ApplicationTest, BrowserAndQuitAreRecordedAndLoggedWithTheHostOnly) {
  World world;
  Application& app = Application::Of(world);
  std::vector<std::string> links;
  app.DeepLinkActivated.Add([&](const std::string& url) { links.push_back(url); });
  app.PostDeepLink("app://x");
  app.OpenUrl("https://pages.example/login?token=SECRET");
  app.Quit();
  app.Quit();
  EXPECT_EQ(links, std::vector<std::string>{"app://x"});
  // The full address is kept for the caller, while the log may hold only its host; the loop below
  // checks every entry for the query value.
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{"https://pages.example/login?token=SECRET"});
  EXPECT_TRUE(app.QuitRequested());
  EXPECT_TRUE(world.Log().Contains(LogLevel::Info, "pages.example"));
  int quits = 0;
  for (const LogEntry& entry : world.Log().Entries()) {
    EXPECT_EQ(entry.text.find("SECRET"), std::string::npos) << entry.text;
    // The comparison adds 1 or 0, so two Quit calls must leave exactly one such entry.
    quits += entry.text == "Quit requested";
  }
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace Zuq::Engine
