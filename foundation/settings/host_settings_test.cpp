// Host settings: placeholders (order, the token only for account hosts, form encoding), pages by
// language, URLs by id, the shipped settings file, and the override over the scripted transport.

#include "foundation/settings/host_settings.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/http/scripted_transport.h"
#include "engine/localization/localization.h"
#include "engine/scene_object.h"
#include "foundation/settings/settings_testing.h"

namespace Util {
namespace {

using nlohmann::json;
using Zuq::Engine::HttpOutcome;
using Zuq::Engine::LogLevel;

// Fixes all that the expected texts depend on: version 1.2.3, Android as the platform and Japanese
// as the language. French is registered but not selected, for the fallback test.
class HostSettingsTest : public ::testing::Test {
 protected:
  HostSettingsTest() {
    auto& app = Zuq::Engine::Application::Of(world_);
    app.version = "1.2.3";
    app.platform = Zuq::Engine::RuntimePlatform::Android;
    auto& l10n = Zuq::Engine::Localization::Of(world_);
    l10n.AddLocale({"en", "English"});
    l10n.AddLocale({"ja", "Japanese"});
    l10n.AddLocale({"fr", "French"});
    l10n.SelectLocale("ja");
  }
  HostSettings& Load(const json& extra = json::object()) {
    return world_.LoadSettingsAsset<HostSettings>("HostSettings", Testing::HostDocument(extra));
  }
  // Puts a connection source into the world, which is where ReplacePlaceHolder looks for the
  // token. Tests that skip this run without any source.
  Testing::FakeConnectionSource& SignIn(std::string token) {
    auto& source =
        world_.CreateObject("ConnectionManager").AddComponent<Testing::FakeConnectionSource>();
    source.token = std::move(token);
    return source;
  }
  Zuq::Engine::World world_;
};

TEST_F(HostSettingsTest, PlaceholdersAreFilledAndTheTokenGoesOnlyToAccountHosts) {
  HostSettings& hosts = Load();
  // The token holds four characters that need encoding: "+" becomes %2B, "/" %2F, "=" %3D and the
  // space "+".
  SignIn("a+b/c= d");
  const std::string page =
      "https://{account_api_host}/p?l={language}&v={app_version}&t={kavu_token}";
  EXPECT_EQ(hosts.ReplacePlaceHolder(page), "https://acc.test/p?l=ja&v=1.2.3&t=a%2Bb%2Fc%3D+d");
  // The port stays in the URL but is left out of the host comparison, so view.test:8443 still
  // counts as the account host view.test and gets the token.
  EXPECT_EQ(hosts.ReplacePlaceHolder("https://{account_webview_host}:8443/x?t={kavu_token}"),
            "https://view.test:8443/x?t=a%2Bb%2Fc%3D+d");
  // Any other host gets an empty token.
  EXPECT_EQ(hosts.ReplacePlaceHolder("https://{resource_host}/x?t={kavu_token}"),
            "https://res.test/x?t=");
  // The account host appears only in the path here. The host ends at the first slash, so evil.test
  // is compared and no token is given.
  EXPECT_EQ(hosts.ReplacePlaceHolder("https://evil.test/{account_api_host}?t={kavu_token}"),
            "https://evil.test/acc.test?t=");
  EXPECT_EQ(hosts.ReplacePlaceHolder(std::nullopt), std::nullopt);
  EXPECT_EQ(hosts.ReplacePlaceHolder("https://plain.test/a?b=c"), "https://plain.test/a?b=c");
}

TEST_F(HostSettingsTest, WithoutASignedInUserTheTokenIsEmpty) {
  HostSettings& hosts = Load();
  EXPECT_EQ(hosts.ReplacePlaceHolder("https://{account_api_host}/?t={kavu_token}"),
            "https://acc.test/?t=");
  // The first half had no source in the world at all; now there is one that has not been given a
  // token. Both must give an empty value.
  world_.CreateObject("ConnectionManager").AddComponent<Testing::FakeConnectionSource>();
  EXPECT_EQ(hosts.ReplacePlaceHolder("https://{account_api_host}/?t={kavu_token}"),
            "https://acc.test/?t=");
}

TEST_F(HostSettingsTest, FormEncodingKeepsOnlyTheUnreservedSet) {
  EXPECT_EQ(HostSettings::FormEncode("Az09-._*"), "Az09-._*");
  // "é" is two bytes in UTF-8, C3 and A9, and each is encoded on its own. "~" is encoded too, as
  // it is not in the kept set.
  EXPECT_EQ(HostSettings::FormEncode(" ~!'()é"), "+%7E%21%27%28%29%C3%A9");
}

TEST_F(HostSettingsTest, PagesFollowTheLanguageWithEntryZeroAsFallback) {
  // In these nested braces the JSON library makes an object of a list whose elements are all pairs
  // starting with a string, and an array of any other. A changed brace level can therefore
  // silently change the document's shape.
  HostSettings& hosts = Load(
      {{"termsOfServiceUrl",
        {{{"language", "en"}, {"url", "https://{resource_host}/terms-en"}},
         {{"language", "ja"}, {"url", "https://{resource_host}/terms-ja"}}}},
       {"downloadUrl",
        {{"standalone", {{{"language", "en"}, {"url", "https://store.test/pc"}}}},
         {"android", {{{"language", "ja"}, {"url", "https://store.test/android-{language}"}}}}}}});
  EXPECT_EQ(hosts.TermsOfServiceUrl(), "https://res.test/terms-ja");
  // Android's list is used and the standalone one ignored. The chosen URL is itself a template, so
  // its {language} is filled as well.
  EXPECT_EQ(hosts.DownloadUrl(), "https://store.test/android-ja");
  // No reload follows: the language is read at each call. French has no page, so the first entry,
  // the English one, is taken.
  Zuq::Engine::Localization::Of(world_).SelectLocale("fr");
  EXPECT_EQ(hosts.TermsOfServiceUrl(), "https://res.test/terms-en");
  EXPECT_EQ(hosts.LicenseUrl(), std::nullopt);  // no list at all
}

TEST_F(HostSettingsTest, IndexedUrlsTakeTheLaterOfTwoIds) {
  HostSettings& hosts =
      Load({{"indexedUrls",
             {{{"id", "QuizCommonSettings"}, {"url", "https://{resource_host}/1"}},
              {{"id", "QuizCommonSettings"}, {"url", "https://{resource_host}/2"}}}}});
  // Ends in /2 because the index is filled in list order and the second entry overwrites the
  // first.
  EXPECT_EQ(hosts.GetUrl("QuizCommonSettings"), "https://res.test/2");
  EXPECT_EQ(hosts.GetUrl("Missing"), std::nullopt);
  EXPECT_EQ(HostSettings::Singleton(), &hosts);
}

TEST_F(HostSettingsTest, TheShippedSettingsFileIsTheDevelopmentServerWithoutOverride) {
  // Reads the real settings file, so a change of its address, port or override URL has to be
  // matched here.
  HostSettings& hosts = HostSettings::LoadFile(world_, ZUQ_HOST_SETTINGS_FILE);
  EXPECT_EQ(hosts.LoginHost().address, "127.0.0.1");
  EXPECT_EQ(hosts.LoginHost().port, 12340);
  // An empty URL makes TryOverrideRoutine stop before any request, so this is what "without
  // override" means.
  EXPECT_TRUE(hosts.Current().hostSettingsUrl.OfCurrentPlatform().empty());
}

// Adds a scripted HTTP transport to the fixture, so the override routine runs to its end without a
// network.
class OverrideTest : public HostSettingsTest {
 protected:
  static constexpr const char* kUrl = "https://conf.test/hosts.json";
  OverrideTest() {
    auto owned = std::make_unique<Zuq::Engine::ScriptedTransport>();
    // The plain pointer is taken before ownership moves away in Install; afterwards owned is
    // empty.
    transport_ = owned.get();
    Zuq::Engine::Http::Install(world_, std::move(owned));
  }
  // The extra "entries" has to be a full profile, so the server part is copied from the standard
  // document and only the URL is added. It is set for Android alone, the platform the fixture
  // selects.
  HostSettings& LoadWithOverride(std::string url = kUrl) {
    return Load(
        {{"entries",
          {{{"name", "test"},
            {"overridableSettings", Testing::HostDocument()["entries"][0]["overridableSettings"]},
            {"hostSettingsUrl", {{"android", url}}}}}},
         {"overrideAllowedHosts", {"acc2.test", "game2.test", "res2.test"}}});
  }
  // The routine only advances while the world is stepped; three frames are enough for the scripted
  // answer to arrive and be handled.
  void Run(HostSettings& hosts) {
    auto& host = world_.CreateObject("Runner").AddComponent<Testing::RoutineHost>();
    host.StartRoutine(hosts.TryOverrideRoutine());
    world_.StepFrames(3);
  }
  // A document that passes every check. It mixes hosts from overrideAllowedHosts (acc2, game2,
  // res2) with built-in ones (web, view), so both sources of permission are used, and the unknown
  // member shows that extras are ignored.
  static json Document() {
    return {{"accountServerHostApi", "acc2.test"},
            {"accountServerHostBrowser", "web.test"},
            {"accountServerHostWebView", "view.test"},
            {"gameServerHost", {{"address", "game2.test"}, {"port", 443}, {"useSsl", true}}},
            {"resourceHost", "res2.test"},
            {"somethingElse", 1}};
  }
  Zuq::Engine::ScriptedTransport* transport_;
};

TEST_F(OverrideTest, AnAllowedCompleteDocumentReplacesTheServerPart) {
  HostSettings& hosts = LoadWithOverride();
  transport_->Script(kUrl, {HttpOutcome::Success, 200, Document().dump(), {}});
  Run(hosts);
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Info, "接続先を代替しました"));
  EXPECT_EQ(hosts.ApiHost(), "acc2.test");
  EXPECT_EQ(hosts.LoginHost().address, "game2.test");
  EXPECT_EQ(hosts.LoginHost().port, 443);
  // The document names no area, so the field has its default of -1.
  EXPECT_EQ(hosts.LoginHost().defaultAreaId, -1);
  EXPECT_EQ(hosts.ReplacePlaceHolder("{resource_host}"), "res2.test");
}

// Each case makes one change to the valid document, so a refusal can only come from that change.
TEST_F(OverrideTest, AnIncompleteOrUnsafeDocumentKeepsTheBuiltInProfile) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
  };
  const Case cases[] = {
      {"TLS off", [](json& d) { d["gameServerHost"]["useSsl"] = false; }},
      {"host off the list", [](json& d) { d["accountServerHostApi"] = "evil.test"; }},
      {"format off the list",
       [](json& d) { d["gameServerHost"]["hostDomainFormat"] = "{0}.evil"; }},
      {"no resourceHost", [](json& d) { d.erase("resourceHost"); }},
      {"no port", [](json& d) { d["gameServerHost"].erase("port"); }},
      {"port too big", [](json& d) { d["gameServerHost"]["port"] = 65536; }},
      {"negative port", [](json& d) { d["gameServerHost"]["port"] = -1; }},
      {"not an object", [](json& d) { d = json::array({1}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world_.Log().Clear();
    // The asset of the previous case is unloaded first, so each case starts from an untouched
    // profile and one single settings asset.
    for (HostSettings* old : world_.FindSettingsAssets<HostSettings>())
      world_.UnloadSettingsAsset(*old);
    HostSettings& hosts = LoadWithOverride();
    json doc = Document();
    c.change(doc);
    transport_->Script(kUrl, {HttpOutcome::Success, 200, doc.dump(), {}});
    Run(hosts);
    // Exactly one warning: a refusal is reported once, and the transfer itself succeeded and adds
    // none.
    EXPECT_EQ(world_.Log().Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(
        world_.Log().Contains(LogLevel::Warning, "取得した接続先設定は受け入れられませんでした: "));
    EXPECT_FALSE(world_.Log().Contains(LogLevel::Info, "接続先を代替しました"));
    // Three values from different parts of the profile are compared, which shows that a refused
    // document is not applied in part.
    EXPECT_EQ(hosts.ApiHost(), "acc.test");
    EXPECT_EQ(hosts.LoginHost().address, "game.test");
    EXPECT_EQ(hosts.ReplacePlaceHolder("{resource_host}"), "res.test");
  }
}

TEST_F(OverrideTest, FailuresAndAbsenceEachLogOneLine) {
  struct Case {
    const char* what;
    std::string url;
    // None where the routine must stop before it sends anything; such a case scripts no answer.
    std::optional<Zuq::Engine::HttpResult> answer;
    LogLevel level;
    const char* line;
  };
  const Case cases[] = {
      {"no URL", "", std::nullopt, LogLevel::Info, "接続先代替指定はありません"},
      {"http", "http://conf.test/hosts.json", std::nullopt, LogLevel::Warning,
       "接続先代替指定の URL は https でなければなりません: conf.test"},
      {"404", kUrl, Zuq::Engine::HttpResult{HttpOutcome::ProtocolError, 404, "", "HTTP 404"},
       LogLevel::Warning, "代替する接続先設定が取得できませんでした: "},
      {"syntax", kUrl, Zuq::Engine::HttpResult{HttpOutcome::Success, 200, "{", ""},
       LogLevel::Warning, "取得した接続先設定を解釈できませんでした: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world_.Log().Clear();
    for (HostSettings* old : world_.FindSettingsAssets<HostSettings>())
      world_.UnloadSettingsAsset(*old);
    HostSettings& hosts = LoadWithOverride(c.url);
    if (c.answer) transport_->Script(kUrl, *c.answer);
    Run(hosts);
    EXPECT_TRUE(world_.Log().Contains(c.level, c.line));
    // A failed transfer also carries the HTTP layer's own line.
    const bool failedTransfer = c.answer && c.answer->outcome != HttpOutcome::Success;
    // The 404 case gives two warnings, the http and syntax cases one each, and the case without a
    // URL none.
    EXPECT_EQ(world_.Log().Count(LogLevel::Warning),
              (c.level == LogLevel::Warning ? 1u : 0u) + (failedTransfer ? 1u : 0u));
    EXPECT_EQ(hosts.ApiHost(), "acc.test");
  }
  // The transport lives through all four cases, so its requests add up: only the 404 and the
  // syntax case reach it.
  EXPECT_EQ(transport_->Requests().size(), 2u);  // never for a missing or http URL
}

}  // namespace
}  // namespace Util
