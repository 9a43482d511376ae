#pragma once

// The signed-in user's account record, as the account service sends it (decrypted JSON) or as
// a development boot makes it from the local account: the 16-byte GUID and key of the login,
// the player's name, flags, consents, avatar, server language and region, linked titles,
// granted items and the token of the account's web pages.
//
// Every value here but the name is a credential or personal data: none of it is logged.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/constants/user_facts.h"
#include "foundation/settings/host_settings.h"
#include "protocol/api/records.h"
#include "startup/auth/race.h"
#include "startup/auth/token.h"

namespace Zuq::Engine {
class World;
}

// A record of the account JSON that does not have the form it must. Its text names the member,
// never its value.
class UserInformationFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ConsentDetails {
  bool isTrackingAvailable = false;
  bool isAdvertisementAvailable = false;

  bool IsTrackingAvailable() const { return isTrackingAvailable; }
  bool IsAdvertisementAvailable() const { return isAdvertisementAvailable; }

  // An array of {"consentType", "consentFlg"}, both read as text: type "1" is tracking, "2"
  // advertisement, others skipped; a flag is on when its text is "1"; a later entry wins.
  static ConsentDetails FromJson(const nlohmann::json& json);
  static ConsentDetails FromLocalSettings() { return {true, true}; }
};

namespace Auth {

struct Avatar {
  std::int32_t species = 0;
  std::int32_t sex = 0;

  ::Race Race() const;
  // {"species": integer, "sex": integer or null (-1)}.
  static Avatar FromJson(const nlohmann::json& json);
};

struct Server {
  std::string Lang;
  std::string Region;

  // {"lang": text}; the region follows the language.
  static Server FromJson(const nlohmann::json& json);
  // The selected locale's language of the current world.
  static Server FromLocalSettings();
  // "JP" for "ja" and "zh-Hant", "US" for every other language.
  static std::string GetDefaultRegion(std::string_view lang);
};

}  // namespace Auth

class LinkedContents {
 public:
  enum class Title : int {
    QuenbrightZBriskoBattleJp = 0,
    QuenbrightZBriskoBattleWw = 1,
    QuenbrightVantors = 2,
    QuenbrightPallatine2 = 3,
    QuenbrightTarnwood = 4,
    QuenbrightRivenbox = 5,
    QuenbrightZTembrel = 6,
    QuenbrightSundrel = 7,
    Count = 8,
  };
  struct ContentsInfo {
    std::string ContentsUserId;
  };

  // The slot of `title`; none when the title is not linked (or out of range).
  const ContentsInfo* GetContentsInfo(Title title) const;
  void Set(Title title, ContentsInfo info);

  // An array of {"contentID", "contentsUserID"}; unknown ids are skipped, a later entry of a
  // title replaces the earlier.
  static LinkedContents FromJson(const nlohmann::json& json);
  // Every title linked, with empty user ids.
  static LinkedContents FromLocalSettings();

 private:
  std::array<std::optional<ContentsInfo>, static_cast<std::size_t>(Title::Count)> slots_;
};

class GrantedItems {
 public:
  // In the order the avatar edit window reads them by position.
  enum class Item : int {
    Orvex2022Shirt1,
    Orvex2022Shirt2,
    Orvex2022Glasses,
    Brisko8thFmtgTShirt,
    Orvex2023Glasses,
    Orvex2023VRGoggle,
    Orvex2023Shirt1,
    Orvex2023Shirt2,
    Orvex2023AliasName,
    Orvex2023Badge,
  };
  static constexpr std::size_t kCount = 10;

  bool Has(Item item) const { return flags_[static_cast<std::size_t>(item)]; }
  const std::array<bool, kCount>& Flags() const { return flags_; }

  // An array of item codes (text); unknown codes are skipped.
  static GrantedItems FromJson(const nlohmann::json& json);
  // Every item granted.
  static GrantedItems FromLocalSettings();

 private:
  std::array<bool, kCount> flags_{};
};

class UserInformation : public Util::IUserFacts {
 public:
  enum class Age : std::int32_t {
    Unknown = 0,
    UnderThirteen = 1,
    ThirteenToSixteen = 2,
    SixteenOrOver = 3,
  };
  struct OnlineStatusFlag {
    static constexpr std::uint8_t IsAdministrator = 2;
    static constexpr std::uint8_t IsGuest = 4;
  };

  // The record of the account JSON; every member is required. Throws
  // UserInformationFormatError for a missing member or one of the wrong form, for a GUID or key
  // that is not 16 UTF-8 bytes, and for text that is not JSON.
  static UserInformation FromJson(std::string_view json, const Auth::Token& token);

  // The local account of a development boot (see local_account.cpp): made, stored and reused
  // through the world's preferences ("UserGuid") and protected storage ("UserKey").
  static UserInformation GetLocalUserInformation(Zuq::Engine::World& world);

  Auth::Token::AcquirerType TokenAcquirer() const { return token_.Acquirer(); }
  const Auth::Token& Token() const { return token_; }
  const std::string& PlayerName() const { return playerName_; }
  const std::vector<std::uint8_t>& Guid() const { return guid_; }
  const std::vector<std::uint8_t>& Key() const { return key_; }
  bool IsGuest() const { return isGuest_; }
  Age AgeClassification() const { return ageClassification_; }
  const ::ConsentDetails& ConsentDetails() const { return consentDetails_; }
  const Auth::Avatar& Avatar() const { return avatar_; }
  std::int32_t Type() const { return type_; }
  bool IsAdministrator() const override { return isAdministrator_; }
  void SetIsAdministrator(bool value) { isAdministrator_ = value; }
  const Auth::Server& Server() const { return server_; }
  Auth::Server& Server() { return server_; }
  const ::LinkedContents& LinkedContents() const { return linkedContents_; }
  const ::GrantedItems& GrantedItems() const { return grantedItems_; }
  const std::string& KavuToken() const { return kavuToken_; }
  std::int32_t AdministratorId() const { return type_; }
  std::uint8_t OnlineStatus() const;
  // A guest, or an age class below ThirteenToSixteen (Unknown included).
  bool IsFreeTextCommunicationProhibited() const;

  bool HasLinkedTitle(int title) const override;
  bool HasGrantedOrvex2023Badge() const override {
    return grantedItems_.Has(GrantedItems::Item::Orvex2023Badge);
  }

  // The appearance record of this account: race, name, online status, physique 128, the rest 0.
  Zuqg::Protocol::Api::BasicInformation2 ToBasicInformation2() const;
  // `record` with this account's name and online status. False, with `result` equal to
  // `record`, when both already match.
  bool UpdateBasicInformation2(const Zuqg::Protocol::Api::BasicInformation2& record,
                               Zuqg::Protocol::Api::BasicInformation2& result) const;
  // Every field 0, badge mask 0.
  static Zuqg::Protocol::Api::ProfileCard GetDefaultProfileCard(std::uint32_t& badgesBitMask);

 private:
  Auth::Token token_;
  std::vector<std::uint8_t> guid_;
  std::vector<std::uint8_t> key_;
  std::string playerName_;
  bool isGuest_ = false;
  Age ageClassification_ = Age::Unknown;
  ::ConsentDetails consentDetails_;
  Auth::Avatar avatar_;
  std::int32_t type_ = 0;
  bool isAdministrator_ = false;
  Auth::Server server_;
  ::LinkedContents linkedContents_;
  ::GrantedItems grantedItems_;
  std::string kavuToken_;
};

namespace Auth {

// Whether a development boot may sign in with the local account at this login host: only at a
// loopback address (127.0.0.0/8, ::1 or "localhost") and with no host-name format, so the local
// account can never reach a real server by mistake.
bool LocalAccountAllowed(const Util::HostSettings::GameServerHostEntry& loginHost);

}  // namespace Auth
