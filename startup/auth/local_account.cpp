// The local account of a development boot: a GUID kept in the plain preferences ("UserGuid") and
// a key, which is a credential, kept in the protected storage ("UserKey"). A key an older build
// left among the plain preferences is moved into the protected storage and deleted there.

#include <cstdio>

#include "comm/base64.h"
#include "comm/guid.h"
#include "engine/protected_store.h"
#include "engine/world.h"
#include "startup/auth/user_information.h"

namespace {

constexpr const char* kGuidName = "UserGuid";
constexpr const char* kKeyName = "UserKey";

// The stored key, moving one found among the plain preferences into the protected storage.
std::string ReadKey(Zuq::Engine::World& world, Zuq::Engine::IProtectedStore& store) {
  if (std::optional<std::string> key = store.Get(kKeyName)) return *key;
  Zuq::Engine::Preferences& prefs = world.Prefs();
  if (!prefs.HasKey(kKeyName)) return {};
  std::string key = prefs.GetString(kKeyName);
  std::string error;
  if (store.Set(kKeyName, key, error)) {
    prefs.DeleteKey(kKeyName);
    prefs.Save();
  } else {
    world.Log().Warning("ローカルアカウントの鍵を保護された領域へ移せませんでした: " + error);
  }
  return key;
}

std::vector<std::uint8_t> Bytes(const Zuq::Comm::Guid& guid) {
  auto bytes = guid.ToByteArray();
  return {bytes.begin(), bytes.end()};
}

}  // namespace

UserInformation UserInformation::GetLocalUserInformation(Zuq::Engine::World& world) {
  Zuq::Engine::IProtectedStore& store = Zuq::Engine::IProtectedStore::Of(world);
  std::optional<Zuq::Comm::Guid> guid = Zuq::Comm::Guid::Parse(world.Prefs().GetString(kGuidName));
  std::optional<Zuq::Comm::Guid> key = Zuq::Comm::Guid::Parse(ReadKey(world, store));
  if (!guid || !key) {
    guid = Zuq::Comm::Guid::NewGuid();
    key = Zuq::Comm::Guid::NewGuid();
    world.Prefs().SetString(kGuidName, guid->ToString());
    std::string error;
    if (!store.Set(kKeyName, key->ToString(), error)) {
      world.Log().Warning("ローカルアカウントの鍵を保存できませんでした: " + error);
    }
    world.Prefs().Save();
  }

  UserInformation out;
  out.guid_ = Bytes(*guid);
  out.key_ = Bytes(*key);
  char name[32];
  std::snprintf(name, sizeof name, "Local User %02x%02x%02x%02x", out.guid_[12], out.guid_[13],
                out.guid_[14], out.guid_[15]);
  out.playerName_ = name;
  out.isGuest_ = false;
  out.ageClassification_ = Age::SixteenOrOver;
  out.consentDetails_ = ConsentDetails::FromLocalSettings();
  out.avatar_ = Auth::Avatar{0, 0};
  out.server_ = Auth::Server::FromLocalSettings();
  out.linkedContents_ = LinkedContents::FromLocalSettings();
  out.grantedItems_ = GrantedItems::FromLocalSettings();
  out.type_ = 0;
  out.isAdministrator_ = false;
  out.kavuToken_ = Zuq::Comm::Base64::Encode(out.guid_);
  return out;
}
