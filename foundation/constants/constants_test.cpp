// The badge table, the client's own result codes and the build revision.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/world.h"
#include "foundation/constants/client_response.h"
#include "foundation/constants/git_revision_hash.h"
#include "foundation/constants/profile_card_badge.h"
#include "protocol/responses.h"

namespace Util {
namespace {

using ::testing::ElementsAre;
using Badge = ProfileCardBadge;

// User facts that a test sets directly. A fresh one is no administrator, holds no badge item and
// has no linked titles, so each test sets only what it is about.
struct User : IUserFacts {
  bool administrator = false;
  bool badgeItem = false;
  std::set<int> titles;
  bool IsAdministrator() const override { return administrator; }
  bool HasLinkedTitle(int title) const override { return titles.count(title) > 0; }
  bool HasGrantedOrvex2023Badge() const override { return badgeItem; }
};

TEST(ProfileCardBadge, ViewAndSaveIndexesMapBothWays) {
  EXPECT_EQ(Badge::ToSaveIndex(1), Badge::SaveIndex::Orvex2023);
  // View and save numbers run in different orders: the second badge on screen is stored as 14.
  EXPECT_EQ(static_cast<int>(Badge::ToSaveIndex(1)), 14);
  EXPECT_EQ(Badge::ToViewIndex(14), 1);
  EXPECT_EQ(Badge::ToViewIndex(0), -1);
  EXPECT_EQ(Badge::ToSaveIndex(17), Badge::SaveIndex::OrvexAdmin);
  EXPECT_EQ(Badge::ToViewIndex(255), 17) << "an administrator's saved badge reads back";
  // 18 is one past the highest save value of an ordinary badge, 254 is one below the
  // administrator's, and 256 would turn into 0 if it were cut to a byte.
  for (int outside : {-1, 18, 100, 254, 256}) EXPECT_EQ(Badge::ToViewIndex(outside), -1) << outside;
  EXPECT_EQ(Badge::ToSaveIndex(Badge::VIEW_INDEX_EMPTY), Badge::SaveIndex::Empty);
  EXPECT_EQ(Badge::ToSaveIndex(18), Badge::SaveIndex::Empty);
  // Every row survives a save and a load.
  for (int view = 0; view < Badge::GetCount(true); ++view) {
    // ToViewIndex returns the first row that matches, so this also fails when two rows are given
    // the same save index.
    EXPECT_EQ(Badge::ToViewIndex(static_cast<int>(Badge::ToSaveIndex(view))), view) << view;
  }
  EXPECT_EQ(Badge::GetCount(false), 17);
  EXPECT_EQ(Badge::GetCount(true), 18);
}

TEST(ProfileCardBadge, AcquiredBadgesFollowTheMaskAndTheAdministratorFlag) {
  // View 5 is the row with bit 0x2000. The next line sets every bit except that one, so no other
  // bit can stand in for it.
  EXPECT_TRUE(Badge::IsAcquiredBadge(5, false, 0x2000));
  EXPECT_FALSE(Badge::IsAcquiredBadge(5, false, ~0x2000));
  EXPECT_TRUE(Badge::IsAcquiredBadge(17, true, 0));
  // -1 has all 32 bits set, yet the administrator row answers to the flag alone. One line up, the
  // flag suffices with an empty mask.
  EXPECT_FALSE(Badge::IsAcquiredBadge(17, false, -1));
  EXPECT_THROW(Badge::IsAcquiredBadge(18, true, -1), std::out_of_range);
  EXPECT_TRUE(Badge::IsAdminViewIndex(17));
  EXPECT_FALSE(Badge::IsAdminViewIndex(16));
  EXPECT_FALSE(Badge::IsAdminViewIndex(-1));

  User admin;
  admin.administrator = true;
  User user;
  EXPECT_EQ(Badge::ToViewIndex(255, admin, 0), 17);
  // Save value 255 does lead to view 17, but the user is no administrator, so the result falls
  // back to the empty slot even with a full mask.
  EXPECT_EQ(Badge::ToViewIndex(255, user, -1), -1);
  // Save value 15 is found at view 5, whose bit 0x2000 is in the mask. With the mask 0x1 the same
  // badge counts as not acquired.
  EXPECT_EQ(Badge::ToViewIndex(15, user, 0x2000), 5);
  EXPECT_EQ(Badge::ToViewIndex(15, user, 0x1), -1);
}

TEST(ProfileCardBadge, TheStartupMaskAddsTheItemBadge) {
  struct Case {
    bool item;
    int current;
    int expected;
    bool mustUpdate;
  };
  // In the first case the item earns 0x10000, which 0x1 lacks, so an update is due. In the second
  // the bit is already in 0x10001, so none is. The expected mask is 0x10000 both times, because
  // the result holds only what is earned here and leaves out the current bit 0x1.
  for (const Case& c : {Case{true, 0x1, 0x10000, true}, Case{true, 0x10001, 0x10000, false},
                        Case{false, 0, 0, false}}) {
    User user;
    user.badgeItem = c.item;
    user.titles = {0, 1, 2, 3};  // linked titles earn nothing with this table
    // Starts as the opposite of the expected value, so a call that failed to write the flag would
    // be noticed.
    bool mustUpdate = !c.mustUpdate;
    EXPECT_EQ(Badge::GetStartupBitMask(mustUpdate, user, c.current), c.expected);
    EXPECT_EQ(mustUpdate, c.mustUpdate);
  }
}

TEST(ClientResponse, NamedResultsAreSharedAndReadAsErrorCodes) {
  using Responses = Zuqg::Protocol::ResponseExtensions;
  const auto& updateRequired = ConnectionManagerResponse::UpdateRequiredError();
  // Comparing shared pointers compares addresses, so this checks for one and the same object, not
  // merely for equal fields.
  EXPECT_EQ(updateRequired, ConnectionManagerResponse::UpdateRequiredError());
  EXPECT_EQ(updateRequired->PackageId(), 0);
  EXPECT_EQ(updateRequired->CmdId(), 2);
  EXPECT_EQ(updateRequired->ResultStatus(), 104);
  EXPECT_EQ(updateRequired->Timestamp(), 0);
  // The error code pads the command id to four digits and the status to five.
  EXPECT_EQ(Responses::ToErrorCode(updateRequired), "0-0002-00104");
  EXPECT_EQ(Responses::ToErrorCode(QuizResponse::NoResultError()), "0-0006-00103");
  EXPECT_EQ(Responses::ToErrorCode(VoteResponse::IssueResponse(3)), "0-0007-00003");
  // Both responses have equal fields but are separate objects, unlike the named results.
  EXPECT_NE(VoteResponse::IssueResponse(3), VoteResponse::IssueResponse(3)) << "issued anew";
  EXPECT_EQ(FieldRegionManagerResponse::CommandId, ClientResponse::CmdId::ChangeFieldRegion);
}

TEST(GitRevisionHash, FullAndShortValues) {
  EXPECT_EQ(GitRevisionHash{}.FullValue(), "Revision Unknown");
  EXPECT_EQ(GitRevisionHash{}.ShortValue(), "Unknown");
  EXPECT_FALSE(GitRevisionHash{}.IsValid());
  // A value shorter than eight characters comes back whole.
  EXPECT_EQ(GitRevisionHash{"abc"}.ShortValue(), "abc");
  GitRevisionHash full{"0123456789abcdef0123456789abcdef01234567"};
  EXPECT_EQ(full.ShortValue(), "01234567");
  EXPECT_EQ(full.FullValue(), full.value);
}

TEST(GitRevisionHash, TheSetterRaisesFullThenShortInItsFirstFrame) {
  Zuq::Engine::World world;
  // The asset has to be registered and both handlers added before the step, since the setter
  // raises its events in its first frame and does nothing when it finds no asset.
  world.LoadSettingsAsset<GitRevisionHashAsset>("Revision").value.value = "fedcba9876543210";
  auto& setter = world.CreateObject("Label").AddComponent<GitRevisionHashSetter>();
  std::vector<std::string> seen;
  setter.setterFull.Add([&](const std::string& v) { seen.push_back("full " + v); });
  setter.setterShort.Add([&](const std::string& v) { seen.push_back("short " + v); });
  world.Step();
  EXPECT_THAT(seen, ElementsAre("full fedcba9876543210", "short fedcba98"));
}

}  // namespace
}  // namespace Util
