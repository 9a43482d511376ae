#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "comm/guid.h"
#include "engine/localization/localization.h"
#include "engine/protected_store.h"
#include "engine/world.h"
#include "startup/auth/user_information.h"

namespace {

using Zuq::Engine::IProtectedStore;
using Zuq::Engine::MemoryPreferenceStore;
using Zuq::Engine::World;

class LocalAccountTest : public ::testing::Test {
 protected:
  explicit LocalAccountTest(std::string document = "{}") {
    auto store = std::make_unique<MemoryPreferenceStore>(std::move(document));
    prefs_ = store.get();
    Zuq::Engine::WorldOptions options;
    options.preferences = std::move(store);
    world_ = std::make_unique<World>(std::move(options));
    auto& localization = Zuq::Engine::Localization::Of(*world_);
    localization.AddLocale({"ja", "Japanese"});
    localization.SelectLocale("ja");
  }
  IProtectedStore& Protected() { return IProtectedStore::Of(*world_); }
  nlohmann::json Saved() const { return nlohmann::json::parse(prefs_->Document().value_or("{}")); }

  MemoryPreferenceStore* prefs_;
  std::unique_ptr<World> world_;
};

TEST_F(LocalAccountTest, EmptyPreferencesMakeAndStoreBoth) {
  UserInformation user = UserInformation::GetLocalUserInformation(*world_);
  std::optional<Zuq::Comm::Guid> guid = Zuq::Comm::Guid::Parse(Saved().value("UserGuid", ""));
  std::optional<std::string> key = Protected().Get("UserKey");
  ASSERT_TRUE(guid);
  ASSERT_TRUE(key);
  EXPECT_TRUE(Zuq::Comm::Guid::Parse(*key));
  EXPECT_FALSE(Saved().contains("UserKey")) << "the key is never a plain preference";
  auto bytes = guid->ToByteArray();
  EXPECT_EQ(user.Guid(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

  UserInformation again = UserInformation::GetLocalUserInformation(*world_);
  EXPECT_EQ(again.Guid(), user.Guid());
  EXPECT_EQ(again.Key(), user.Key());
}

TEST_F(LocalAccountTest, AStoredAccountGivesItsNameTokenAndEverything) {
  world_->Prefs().SetString("UserGuid", "00112233-4455-6677-8899-aabbccddeeff");
  std::string error;
  ASSERT_TRUE(Protected().Set("UserKey", "a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf", error));
  UserInformation user = UserInformation::GetLocalUserInformation(*world_);
  EXPECT_EQ(user.PlayerName(), "Local User ccddeeff");
  EXPECT_EQ(user.KavuToken(), "MyIRAFVEd2aImaq7zN3u/w==");
  EXPECT_EQ(user.Key(),
            (std::vector<std::uint8_t>{0xa3, 0xa2, 0xa1, 0xa0, 0xa5, 0xa4, 0xa7, 0xa6, 0xa8, 0xa9,
                                       0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf}));
  EXPECT_TRUE(user.Token().IsNone());
  EXPECT_FALSE(user.IsGuest());
  EXPECT_FALSE(user.IsAdministrator());
  EXPECT_EQ(user.AgeClassification(), UserInformation::Age::SixteenOrOver);
  EXPECT_TRUE(user.ConsentDetails().IsTrackingAvailable());
  EXPECT_TRUE(user.ConsentDetails().IsAdvertisementAvailable());
  EXPECT_EQ(user.Avatar().Race(), Race::RXM);
  EXPECT_EQ(user.Server().Lang, "ja");
  EXPECT_EQ(user.Server().Region, "JP");
  for (int title = 0; title < 8; ++title) EXPECT_TRUE(user.HasLinkedTitle(title)) << title;
  for (bool granted : user.GrantedItems().Flags()) EXPECT_TRUE(granted);
}

TEST_F(LocalAccountTest, AValidGuidWithAnEmptyKeyRegeneratesBoth) {
  const std::string old = "00112233-4455-6677-8899-aabbccddeeff";
  world_->Prefs().SetString("UserGuid", old);
  std::string error;
  ASSERT_TRUE(Protected().Set("UserKey", "", error));
  UserInformation user = UserInformation::GetLocalUserInformation(*world_);
  EXPECT_NE(Saved().value("UserGuid", ""), old);
  EXPECT_NE(user.PlayerName(), "Local User ccddeeff");
  EXPECT_TRUE(Zuq::Comm::Guid::Parse(Protected().Get("UserKey").value_or("")));
}

class LegacyKeyTest : public LocalAccountTest {
 protected:
  LegacyKeyTest()
      : LocalAccountTest(R"({"UserGuid":"00112233-4455-6677-8899-aabbccddeeff",
                             "UserKey":"a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf"})") {}
};

TEST_F(LegacyKeyTest, AKeyAmongThePlainPreferencesIsMovedThenDeletedThere) {
  UserInformation user = UserInformation::GetLocalUserInformation(*world_);
  EXPECT_EQ(user.PlayerName(), "Local User ccddeeff") << "the account is kept";
  EXPECT_EQ(Protected().Get("UserKey"), "a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf");
  EXPECT_FALSE(world_->Prefs().HasKey("UserKey"));
  EXPECT_FALSE(Saved().contains("UserKey")) << "and the deletion is saved";
}

}  // namespace
