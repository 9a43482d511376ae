#pragma once

// Where the client finds its servers: the account server's three hosts, the game server, the
// resource host, pages per language and URLs by id, all URL templates whose placeholders are
// filled at each read. The asset is build data read from a JSON settings file; at start-up an
// override document fetched over HTTPS may replace the server part of the current profile, but
// only a complete one that keeps TLS and names allowed hosts. Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/routine.h"
#include "foundation/core/singleton_asset.h"
#include "foundation/settings/platform_specific.h"

namespace Util {

class HostSettings : public SingletonAsset<HostSettings> {
 public:
  struct GameServerHostEntry {
    std::string address;
    std::uint16_t port = 0;
    bool useSsl = false;
    int defaultAreaId = -1;  // -1: the server chooses
    std::string hostDomainFormat;
  };

  struct OverridableSettings {
    std::string accountServerHostApi;
    std::string accountServerHostBrowser;
    std::string accountServerHostWebView;
    GameServerHostEntry gameServerHost;
    std::string resourceHost;
  };

  using PlatformSpecificUrl = PlatformSpecificSerializable2<std::string>;

  struct HostSettingsEntry {
    std::string name;
    OverridableSettings overridableSettings;
    PlatformSpecificUrl hostSettingsUrl;
  };

  struct LanguageSpecificUrlValue {
    std::string language;
    std::string url;
    std::string_view Language() const { return language; }
  };
  using LanguageUrls = std::vector<LanguageSpecificUrlValue>;
  using PlatformAndLocaleSpecificUrl = PlatformSpecificSerializable2<LanguageUrls>;

  struct IndexedUrl {
    std::string id;
    std::string url;
  };

  struct CatalogProfile {
    std::string localBuildPath, localLoadPath, remoteBuildPath, remoteLoadPath;
  };

  std::vector<HostSettingsEntry> entries;
  CatalogProfile catalogProfile;
  LanguageUrls loginUrlBrowser, loginUrlWebView, termsOfServiceUrl, privacyPolicyUrl, licenseUrl,
      trackingAgreementUrlBrowser, trackingAgreementUrlWebView, trackingDetailsUrl, newsUrlBrowser,
      newsUrlWebView;
  PlatformAndLocaleSpecificUrl downloadUrl, contactUrl;
  std::vector<IndexedUrl> indexedUrls;
  // Hosts an override may name besides the built-in values of the current profile.
  std::vector<std::string> overrideAllowedHosts;

  // One empty profile.
  HostSettings() : entries(1) {}
  // The asset's fields from a settings document (members by name; missing ones keep their
  // defaults). Throws nlohmann::json::exception for a malformed one, std::invalid_argument when
  // it has no entry.
  explicit HostSettings(const nlohmann::json& json);
  // Loads the settings file into the world as its host settings asset.
  static HostSettings& LoadFile(Zuq::Engine::World& world, const std::filesystem::path& path);

  const HostSettingsEntry& Current() const { return entries.front(); }
  HostSettingsEntry& Current() { return entries.front(); }
  const std::string& ApiHost() const { return Current().overridableSettings.accountServerHostApi; }
  const GameServerHostEntry& LoginHost() const {
    return Current().overridableSettings.gameServerHost;
  }

  std::optional<std::string> LoginUrlBrowser() const { return OfLanguage(loginUrlBrowser); }
  std::optional<std::string> LoginUrlWebView() const { return OfLanguage(loginUrlWebView); }
  std::optional<std::string> TermsOfServiceUrl() const { return OfLanguage(termsOfServiceUrl); }
  std::optional<std::string> PrivacyPolicyUrl() const { return OfLanguage(privacyPolicyUrl); }
  std::optional<std::string> LicenseUrl() const { return OfLanguage(licenseUrl); }
  std::optional<std::string> TrackingAgreementUrlBrowser() const {
    return OfLanguage(trackingAgreementUrlBrowser);
  }
  std::optional<std::string> TrackingAgreementUrlWebView() const {
    return OfLanguage(trackingAgreementUrlWebView);
  }
  std::optional<std::string> TrackingDetailsUrl() const { return OfLanguage(trackingDetailsUrl); }
  std::optional<std::string> NewsUrlBrowser() const { return OfLanguage(newsUrlBrowser); }
  std::optional<std::string> NewsUrlWebView() const { return OfLanguage(newsUrlWebView); }
  std::optional<std::string> DownloadUrl() const {
    return OfLanguage(downloadUrl.OfCurrentPlatform());
  }
  std::optional<std::string> ContactUrl() const {
    return OfLanguage(contactUrl.OfCurrentPlatform());
  }

  // The URL of `id` with its placeholders filled; none for an id not in the table.
  std::optional<std::string> GetUrl(const std::string& id) const;

  // Fills "{account_api_host}", "{account_browser_host}", "{account_webview_host}",
  // "{resource_host}", "{language}", "{app_version}" and "{kavu_token}" in that order, every
  // occurrence. The token is filled, form-encoded, only into a URL whose host (after the other
  // passes) is one of the account hosts; elsewhere it becomes empty. None stays none.
  std::optional<std::string> ReplacePlaceHolder(std::optional<std::string> text) const;

  // Whether the URL's host (without user and port) is one of the current profile's account
  // hosts.
  bool IsAccountHostUrl(std::string_view url) const;
  // An https page of an account host: the only pages whose messages may carry an account token.
  bool IsAccountPage(std::string_view url) const;

  // Fetches the current profile's override document for the running platform and, when it is
  // complete and allowed, puts it in place of the profile's server part. Logs one line of what
  // happened; never logs the filled URL.
  Zuq::Engine::Routine TryOverrideRoutine();

  // Why an override document is refused, or none when it is accepted as `accepted`.
  std::optional<std::string> CheckOverride(const nlohmann::json& document,
                                           OverridableSettings& accepted) const;

  static std::string AddDebugOption(std::string url) { return url; }

  // application/x-www-form-urlencoded: letters, digits and "-._*" kept, space as "+", every
  // other byte as upper-case %XX.
  static std::string FormEncode(std::string_view text);

 protected:
  void OnEnabled() override;

 private:
  std::optional<std::string> OfLanguage(const LanguageUrls& urls) const;
  std::map<std::string, std::string, std::less<>> indexUrls_;
};

}  // namespace Util
