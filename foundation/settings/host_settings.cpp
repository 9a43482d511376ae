/*
 * Builds the host settings from a JSON document, hands out URLs with their placeholders filled,
 * and can swap the server part of the current profile for a downloaded one. Construction copies
 * the members into public fields, and OnEnabled then indexes the URLs by id. The getters end in
 * ReplacePlaceHolder, which reads the current profile at each call, so a replaced profile shows in
 * the next URL. TryOverrideRoutine downloads a document, lets CheckOverride judge it and assigns
 * the result only after full acceptance; until then the built-in values stay in force.
 */
#include "foundation/settings/host_settings.h"

#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>

#include "engine/application.h"
#include "engine/http/http_request.h"
#include "engine/world.h"
#include "foundation/core/scene_hooks.h"
#include "foundation/settings/language_specific.h"

namespace Util {

namespace {

using nlohmann::json;

// Copies a member if it is there and otherwise leaves the field's default. A member of the wrong
// type, null for a string included, throws. find on a value that is no object yields end(), so
// such a value counts as having no members.
template <class T>
void Read(const json& j, std::string_view name, T& field) {
  if (auto it = j.find(name); it != j.end()) it->get_to(field);
}

// A list in the document replaces the old one as a whole, so an empty list empties it, while a
// missing list changes nothing.
void ReadUrls(const json& j, std::string_view name, HostSettings::LanguageUrls& urls) {
  auto it = j.find(name);
  if (it == j.end()) return;
  urls.clear();
  for (const json& e : *it) {
    // Fresh for each element, so an element without "language" gets an empty one and not that of
    // its predecessor.
    HostSettings::LanguageSpecificUrlValue v;
    Read(e, "language", v.language);
    Read(e, "url", v.url);
    urls.push_back(std::move(v));
  }
}

}  // namespace

// Read reaches this overload through argument-dependent lookup, so it must stay in Util itself and
// not in the unnamed namespace. A missing "useSsl" stays false, which CheckOverride relies on to
// notice a document that leaves TLS out.
void from_json(const json& j, HostSettings::GameServerHostEntry& e) {
  Read(j, "address", e.address);
  Read(j, "port", e.port);
  Read(j, "useSsl", e.useSsl);
  Read(j, "defaultAreaId", e.defaultAreaId);
  Read(j, "hostDomainFormat", e.hostDomainFormat);
}

void from_json(const json& j, HostSettings::OverridableSettings& s) {
  Read(j, "accountServerHostApi", s.accountServerHostApi);
  Read(j, "accountServerHostBrowser", s.accountServerHostBrowser);
  Read(j, "accountServerHostWebView", s.accountServerHostWebView);
  Read(j, "gameServerHost", s.gameServerHost);
  Read(j, "resourceHost", s.resourceHost);
}

// Does not go through the default constructor, so entries starts empty here and not with one blank
// profile.
HostSettings::HostSettings(const json& j) {
  HostSettings& s = *this;
  if (auto it = j.find("entries"); it != j.end()) {
    s.entries.clear();
    for (const json& e : *it) {
      HostSettingsEntry entry;
      Read(e, "name", entry.name);
      Read(e, "overridableSettings", entry.overridableSettings);
      Read(e, "hostSettingsUrl", entry.hostSettingsUrl);
      s.entries.push_back(std::move(entry));
    }
  }
  // Covers both a missing "entries" and an empty list. Current() takes entries.front() without a
  // check, so at least one entry must exist from here on.
  if (s.entries.empty()) throw std::invalid_argument("host settings need at least one entry");
  if (auto it = j.find("catalogProfile"); it != j.end()) {
    Read(*it, "localBuildPath", s.catalogProfile.localBuildPath);
    Read(*it, "localLoadPath", s.catalogProfile.localLoadPath);
    Read(*it, "remoteBuildPath", s.catalogProfile.remoteBuildPath);
    Read(*it, "remoteLoadPath", s.catalogProfile.remoteLoadPath);
  }
  ReadUrls(j, "loginUrlBrowser", s.loginUrlBrowser);
  ReadUrls(j, "loginUrlWebView", s.loginUrlWebView);
  ReadUrls(j, "termsOfServiceUrl", s.termsOfServiceUrl);
  ReadUrls(j, "privacyPolicyUrl", s.privacyPolicyUrl);
  ReadUrls(j, "licenseUrl", s.licenseUrl);
  ReadUrls(j, "trackingAgreementUrlBrowser", s.trackingAgreementUrlBrowser);
  ReadUrls(j, "trackingAgreementUrlWebView", s.trackingAgreementUrlWebView);
  ReadUrls(j, "trackingDetailsUrl", s.trackingDetailsUrl);
  ReadUrls(j, "newsUrlBrowser", s.newsUrlBrowser);
  ReadUrls(j, "newsUrlWebView", s.newsUrlWebView);
  // Both members have one list per platform, so a table of name and field pointer lets them share
  // the loop body. A platform missing from the document keeps its empty list.
  for (auto [name, field] :
       {std::pair{"downloadUrl", &s.downloadUrl}, {"contactUrl", &s.contactUrl}}) {
    auto it = j.find(name);
    if (it == j.end()) continue;
    ReadUrls(*it, "standalone", field->standalone);
    ReadUrls(*it, "android", field->android);
    ReadUrls(*it, "ios", field->ios);
  }
  if (auto it = j.find("indexedUrls"); it != j.end()) {
    s.indexedUrls.clear();
    for (const json& e : *it) {
      IndexedUrl u;
      Read(e, "id", u.id);
      Read(e, "url", u.url);
      s.indexedUrls.push_back(std::move(u));
    }
  }
  Read(j, "overrideAllowedHosts", s.overrideAllowedHosts);
}

// The file name without its extension becomes the asset's name: "conf/hosts.json" gives "hosts".
// Malformed JSON leaves through the parser's exception.
HostSettings& HostSettings::LoadFile(Zuq::Engine::World& world, const std::filesystem::path& path) {
  std::ifstream in(path);
  // A stream that fails to open only sets a flag, so without this test the failure would surface
  // as a parse error that does not name the path.
  if (!in) throw std::runtime_error("cannot read host settings " + path.string());
  return world.LoadSettingsAsset<HostSettings>(path.stem().string(), json::parse(in));
}

void HostSettings::OnEnabled() {
  SingletonAsset::OnEnabled();
  // The index is rebuilt from nothing, so enabling again keeps no id of an earlier list. A change
  // to indexedUrls afterwards is not seen by GetUrl until the next enabling.
  indexUrls_.clear();
  for (const auto& u : indexedUrls) indexUrls_[u.id] = u.url;  // a later duplicate wins
}

std::optional<std::string> HostSettings::GetUrl(const std::string& id) const {
  auto it = indexUrls_.find(id);
  if (it == indexUrls_.end()) return std::nullopt;
  // The index holds the raw template; filling at each call lets language and host changes take
  // effect without a rebuild.
  return ReplacePlaceHolder(it->second);
}

std::optional<std::string> HostSettings::OfLanguage(const LanguageUrls& urls) const {
  const LanguageSpecificUrlValue* v = LanguageSpecificExtension::OfCurrentLanguage(urls, true);
  if (!v) return std::nullopt;
  return ReplacePlaceHolder(v->url);
}

std::string HostSettings::FormEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // A plain char may be signed, and a byte such as 0xC3 would then be negative and index outside
    // kHex. As unsigned it splits into 12 and 3 and gives "%C3".
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '*') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

namespace {

void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  // The search goes on behind the inserted value, so a value that itself contains the placeholder
  // is not expanded again and cannot loop forever.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// The host of an absolute URL: between "://" and the first of "/?#", without user and port.
std::string_view HostOf(std::string_view url) {
  std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // A colon with a "]" behind it belongs to an IPv6 address and starts no port: "[::1]" stays
  // whole, while "[::1]:80" loses ":80".
  if (std::size_t colon = rest.rfind(':');
      colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
    rest = rest.substr(0, colon);
  }
  return rest;
}

bool StartsWithHttps(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  // Guards the indexing below, which runs over the full length of the scheme.
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

bool HostSettings::IsAccountHostUrl(std::string_view url) const {
  std::string_view host = HostOf(url);
  // Text without "://" has no host and must not match an account host that is likewise empty.
  if (host.empty()) return false;
  const OverridableSettings& o = Current().overridableSettings;
  // An account host may carry a port ("127.0.0.1:8443"); hosts are compared without it.
  auto same = [host](const std::string& accountHost) {
    return !accountHost.empty() && HostOf("h://" + accountHost) == host;
  };
  return same(o.accountServerHostApi) || same(o.accountServerHostBrowser) ||
         same(o.accountServerHostWebView);
}

bool HostSettings::IsAccountPage(std::string_view url) const {
  return StartsWithHttps(url) && IsAccountHostUrl(url);
}

// The order matters: the hosts are filled first and the token last, because whether the token may
// go in depends on the finished host.
std::optional<std::string> HostSettings::ReplacePlaceHolder(std::optional<std::string> text) const {
  if (!text) return std::nullopt;
  std::string s = std::move(*text);
  const OverridableSettings& o = Current().overridableSettings;
  ReplaceAll(s, "{account_api_host}", o.accountServerHostApi);
  ReplaceAll(s, "{account_browser_host}", o.accountServerHostBrowser);
  ReplaceAll(s, "{account_webview_host}", o.accountServerHostWebView);
  ReplaceAll(s, "{resource_host}", o.resourceHost);
  // Without a selected language the placeholder becomes empty and does not stay in the URL.
  ReplaceAll(s, "{language}", LanguageSpecific::Language().value_or(""));
  ReplaceAll(s, "{app_version}", Zuq::Engine::Application::Of(world()).version);
  constexpr std::string_view kToken = "{kavu_token}";
  if (s.find(kToken) != std::string::npos) {
    // The token goes only to the account server, never to a host a template or an override
    // names otherwise.
    std::string token;
    // At this point s has its final host. A token placeholder inside the host itself makes the
    // host match nothing, so it is simply removed.
    if (IsAccountHostUrl(s)) {
      if (auto* source = FindHook<IConnectionSource>(world())) {
        token = FormEncode(source->KavuToken().value_or(""));
      }
    }
    // Runs in every case, also with an empty token, so the literal placeholder never remains in
    // the result.
    ReplaceAll(s, kToken, token);
  }
  return s;
}

// Checks go from shape to content: required members, port range, conversion, TLS, then the host
// names. accepted is written only at the very end, so a refusal leaves it untouched. Members of
// the wrong type can throw, which the caller has to catch.
std::optional<std::string> HostSettings::CheckOverride(const json& document,
                                                       OverridableSettings& accepted) const {
  if (!document.is_object()) return "not a JSON object";
  for (const char* key : {"accountServerHostApi", "accountServerHostBrowser",
                          "accountServerHostWebView", "gameServerHost", "resourceHost"}) {
    if (!document.contains(key)) return std::string("no ") + key;
  }
  // operator[] on a const document is undefined for a missing key, so the loop above must come
  // first.
  const json& game = document["gameServerHost"];
  if (!game.is_object() || !game.contains("address") || !game.contains("port")) {
    return "gameServerHost needs address and port";
  }
  const json& port = game["port"];
  // The parser keeps non-negative numbers as unsigned and negative ones as signed, hence the two
  // readings. This must precede the conversion below, which narrows to 16 bits without complaint
  // and would turn 65536 into 0.
  if (!port.is_number_integer() ||
      (port.is_number_unsigned()
           ? port.get<std::uint64_t>() > 65535
           : (port.get<std::int64_t>() < 0 || port.get<std::int64_t>() > 65535))) {
    return "port outside 0..65535";
  }
  OverridableSettings s = document.get<OverridableSettings>();
  const OverridableSettings& built = Current().overridableSettings;
  // Only switching TLS off is refused; a document may switch it on. Leaving "useSsl" out counts as
  // off.
  if (built.gameServerHost.useSsl && !s.gameServerHost.useSsl) return "useSsl turned off";
  std::set<std::string, std::less<>> allowed(overrideAllowedHosts.begin(),
                                             overrideAllowedHosts.end());
  for (const std::string* h : {&built.accountServerHostApi, &built.accountServerHostBrowser,
                               &built.accountServerHostWebView, &built.gameServerHost.address,
                               &built.gameServerHost.hostDomainFormat, &built.resourceHost}) {
    // Empty built-in values stay out of the set, so they do not permit an override to blank a
    // host. Entries are compared as whole strings, port included.
    if (!h->empty()) allowed.insert(*h);
  }
  struct Named {
    const char* key;
    const std::string* value;
  };
  for (Named n : {Named{"accountServerHostApi", &s.accountServerHostApi},
                  Named{"accountServerHostBrowser", &s.accountServerHostBrowser},
                  Named{"accountServerHostWebView", &s.accountServerHostWebView},
                  Named{"gameServerHost.address", &s.gameServerHost.address},
                  Named{"resourceHost", &s.resourceHost}}) {
    if (!allowed.contains(*n.value))
      return std::string(n.key) + " \"" + *n.value + "\" is not allowed";
  }
  // The format is optional, so an empty one passes here, whereas the loop above would refuse an
  // empty value.
  if (!s.gameServerHost.hostDomainFormat.empty() &&
      !allowed.contains(s.gameServerHost.hostDomainFormat)) {
    return "gameServerHost.hostDomainFormat \"" + s.gameServerHost.hostDomainFormat +
           "\" is not allowed";
  }
  accepted = std::move(s);
  return std::nullopt;
}

// Each early exit logs its reason and leaves the profile as it was. The coroutine works on this
// object across the wait, so the asset has to outlive it.
Zuq::Engine::Routine HostSettings::TryOverrideRoutine() {
  auto& log = world().Log();
  std::optional<std::string> url =
      ReplacePlaceHolder(Current().hostSettingsUrl.OfCurrentPlatform());
  if (!url || url->empty()) {
    log.Info("接続先代替指定はありません");
    co_return;
  }
  // Tested after filling, since a placeholder may have supplied the start of the URL. The warning
  // names just the host, because the filled URL can contain the account token.
  if (!StartsWithHttps(*url)) {
    log.Warning("接続先代替指定の URL は https でなければなりません: " +
                Zuq::Engine::UrlHost(*url));
    co_return;
  }
  Zuq::Engine::HttpRequest request = Zuq::Engine::HttpRequest::Get(world(), *url);
  co_await request;
  if (request.Outcome() != Zuq::Engine::HttpOutcome::Success) {
    log.Warning("代替する接続先設定が取得できませんでした: " +
                std::string(Zuq::Engine::ToString(request.Outcome())) + "\n" + request.Error());
    request.Dispose();
    co_return;
  }
  // The body is copied out before the request is disposed, as parsing and the final log line still
  // need it.
  std::string body = request.Body();
  request.Dispose();
  json document;
  try {
    document = json::parse(body);
  } catch (const json::exception& e) {
    log.Warning(std::string("取得した接続先設定を解釈できませんでした: ") + e.what());
    co_return;
  }
  OverridableSettings accepted;
  std::optional<std::string> refusal;
  // CheckOverride throws for members of the wrong type; the exception's text then serves as the
  // refusal, so both kinds end in the same warning.
  try {
    refusal = CheckOverride(document, accepted);
  } catch (const json::exception& e) {
    refusal = e.what();
  }
  if (refusal) {
    log.Warning("取得した接続先設定は受け入れられませんでした: " + *refusal);
    co_return;
  }
  // Only the server part changes: the profile keeps its name and its own override URL. From now on
  // the token check also goes by the new account hosts.
  Current().overridableSettings = std::move(accepted);
  log.Info("接続先を代替しました\n" + body);
}

}  // namespace Util
