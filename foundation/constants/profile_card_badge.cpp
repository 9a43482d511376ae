/*
 * Holds the badge table and answers questions about it by position, by save value or by row type.
 * Lookups turn a stored byte into a row and, when the user is known, hide a badge that the user
 * has not acquired. Whether a badge is acquired depends on the badge mask passed in, or on the
 * administrator flag for the last row. The startup calculation walks the same rows to find the
 * bits that the user's facts earn.
 */
#include "foundation/constants/profile_card_badge.h"

#include <stdexcept>
#include <string>

namespace Util {

namespace {

using Save = ProfileCardBadge::SaveIndex;
using Type = ProfileCardBadge::Type;

// The linked titles of the two editions of one title.
constexpr int kBriskoBattleJp = 0;
constexpr int kBriskoBattleWw = 1;

}  // namespace

// A row's position is its view index, so inserting or moving a row renumbers the views after it,
// while stored cards keep working through the save index. The administrator row must stay last,
// because GetCount leaves it out by subtracting one. Save indexes must be unique, or the later row
// could not be found again.
const std::array<ProfileCardBadge::IndexInfo, 18> ProfileCardBadge::IndexInfos = {{
    {Save::Orvex2022, Type::BitMask, 0x1, 0},
    {Save::Orvex2023, Type::ItemId, 0x10000, static_cast<int>(ItemId::Trialnight2023)},
    {Save::Pallatine2FanChat, Type::BitMask, 0x2, 0},
    {Save::Pallatine2IdLinked, Type::BitMask, 0x4, 0},
    {Save::RivenboxFanChat, Type::BitMask, 0x8, 0},
    {Save::RivenboxStage, Type::BitMask, 0x2000, 0},
    {Save::TembrelFanChat, Type::BitMask, 0x10, 0},
    {Save::BriskoBattleFanChat, Type::BitMask, 0x20, 0},
    {Save::BriskoBattleIdLinked, Type::BitMask, 0x40, 0},
    {Save::VantorsFanChat, Type::BitMask, 0x80, 0},
    {Save::VantorsIdLinkage, Type::BitMask, 0x100, 0},
    {Save::VantorsStage, Type::BitMask, 0x8000, 0},
    {Save::DeckwiseFanChat, Type::BitMask, 0x200, 0},
    {Save::DeckwiseStage, Type::BitMask, 0x4000, 0},
    {Save::TovikFanChat, Type::BitMask, 0x400, 0},
    {Save::GlintvaleFanChat, Type::BitMask, 0x800, 0},
    {Save::VornaquelFanChat, Type::BitMask, 0x1000, 0},
    {Save::OrvexAdmin, Type::Admin, 0, 0},
}};

int ProfileCardBadge::GetCount(bool isAdmin) {
  return isAdmin ? static_cast<int>(IndexInfos.size()) : static_cast<int>(IndexInfos.size()) - 1;
}

ProfileCardBadge::SaveIndex ProfileCardBadge::ToSaveIndex(int viewIndex) {
  if (viewIndex < 0 || viewIndex >= static_cast<int>(IndexInfos.size())) return Save::Empty;
  return IndexInfos[static_cast<std::size_t>(viewIndex)].index;
}

int ProfileCardBadge::ToViewIndex(int saveIndex) {
  if (saveIndex <= 0) return VIEW_INDEX_EMPTY;
  for (std::size_t view = 0; view < IndexInfos.size(); ++view) {
    // Compared as int, so a value above 255 cannot wrap round to a valid byte.
    if (static_cast<int>(IndexInfos[view].index) == saveIndex) return static_cast<int>(view);
  }
  return VIEW_INDEX_EMPTY;
}

int ProfileCardBadge::ToViewIndex(int saveIndex, const IUserFacts& user, int badgeBitMask) {
  int view = ToViewIndex(saveIndex);
  // Must come before the acquisition check, which throws for -1.
  if (view == VIEW_INDEX_EMPTY) return view;
  return IsAcquiredBadge(view, user.IsAdministrator(), badgeBitMask) ? view : VIEW_INDEX_EMPTY;
}

bool ProfileCardBadge::IsAcquiredBadge(int viewIndex, bool isAdmin, int badgeBitMask) {
  if (viewIndex < 0 || viewIndex >= static_cast<int>(IndexInfos.size())) {
    throw std::out_of_range("no badge of view index " + std::to_string(viewIndex));
  }
  const IndexInfo& row = IndexInfos[static_cast<std::size_t>(viewIndex)];
  // The administrator row has no bit of its own (its mask is 0), so the test below could never
  // succeed for it.
  if (row.type == Type::Admin) return isAdmin;
  return (badgeBitMask & row.bitMask) != 0;
}

bool ProfileCardBadge::IsAdminViewIndex(int viewIndex) {
  // Checks the range first, so -1 or 18 gives false here where IsAcquiredBadge would throw.
  return viewIndex >= 0 && viewIndex < static_cast<int>(IndexInfos.size()) &&
         IndexInfos[static_cast<std::size_t>(viewIndex)].type == Type::Admin;
}

bool ProfileCardBadge::IsEnabledItemId(const IUserFacts& user, ItemId itemId) {
  return itemId == ItemId::Trialnight2023 && user.HasGrantedOrvex2023Badge();
}

int ProfileCardBadge::GetStartupBitMask(bool& mustUpdateBadgesMaskBit, const IUserFacts& user,
                                        int currentBadgesBitMask) {
  // Cleared first, so the caller's earlier value has no influence.
  mustUpdateBadgesMaskBit = false;
  int result = 0;
  for (const IndexInfo& row : IndexInfos) {
    bool qualifies = false;
    switch (row.type) {
      case Type::LinkedContents:
        qualifies = user.HasLinkedTitle(row.idOrTitle);
        break;
      case Type::LinkedContentsBrisko:
        qualifies = user.HasLinkedTitle(kBriskoBattleJp) || user.HasLinkedTitle(kBriskoBattleWw);
        break;
      case Type::ItemId:
        qualifies = IsEnabledItemId(user, static_cast<ItemId>(row.idOrTitle));
        break;
      // Nothing in the user's facts earns these at startup: a BitMask badge depends on a bit
      // already in the mask, and the administrator badge has no bit.
      case Type::BitMask:
      case Type::Admin:
        break;
    }
    if (!qualifies) continue;
    // One missing bit is enough, and later rows never reset the flag.
    if ((currentBadgesBitMask & row.bitMask) == 0) mustUpdateBadgesMaskBit = true;
    // Collects earned bits only. Bits that are just in the current mask are not carried over, so a
    // caller must not take the result for the user's full mask.
    result |= row.bitMask;
  }
  return result;
}

}  // namespace Util
