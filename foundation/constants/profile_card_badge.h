#pragma once

// The profile-card badges. A badge has a view index (its place in the badge lists of the card
// windows), a save index (the byte stored in a badge slot of the card record) and a bit in the
// 32-bit badge mask the server keeps per user. The table also decides which badges a user earns
// at sign-in.
//
// The administrator badge is view 17 and save 255 both ways, so an administrator's saved badge
// reads back as itself.

#include <array>
#include <cstdint>

#include "foundation/constants/user_facts.h"

namespace Util {

class ProfileCardBadge {
 public:
  ProfileCardBadge() = delete;

  static constexpr int BitMaskJoinTrialnight2022 = 1;
  static constexpr int BitMaskFanChatPallatine2 = 2;
  static constexpr int BitMaskLinkedPallatine2 = 4;
  static constexpr int BitMaskFanChatRivenbox = 8;
  static constexpr int BitMaskFanChatTembrel = 16;
  static constexpr int BitMaskFanChatBriskoBattle = 32;
  static constexpr int BitMaskLinkedBriskoBattle = 64;
  static constexpr int BitMaskFanChatVantors = 128;
  static constexpr int BitMaskLinkedVantors = 256;
  static constexpr int BitMaskFanChatDeckwise = 512;
  static constexpr int BitMaskFanChatTovik = 1024;
  static constexpr int BitMaskFanChatGlintvale = 2048;
  static constexpr int BitMaskFanChatVornaquel = 4096;
  static constexpr int BitMaskStageRivenbox = 8192;
  static constexpr int BitMaskStageDeckwise = 16384;
  static constexpr int BitMaskStageVantors = 32768;
  static constexpr int BitMaskTitleIdTrialnight2023 = 65536;

  // The view index of an empty slot.
  static constexpr int VIEW_INDEX_EMPTY = -1;

  enum class SaveIndex : std::uint8_t {
    Empty = 0,
    Orvex2022 = 1,
    Pallatine2FanChat = 2,
    Pallatine2IdLinked = 3,
    RivenboxFanChat = 4,
    TembrelFanChat = 5,
    BriskoBattleFanChat = 6,
    BriskoBattleIdLinked = 7,
    VantorsFanChat = 8,
    VantorsIdLinkage = 9,
    DeckwiseFanChat = 10,
    TovikFanChat = 11,
    GlintvaleFanChat = 12,
    VornaquelFanChat = 13,
    Orvex2023 = 14,
    RivenboxStage = 15,
    DeckwiseStage = 16,
    VantorsStage = 17,
    OrvexAdmin = 255,
    Count = 18,
    CountForAdmin = 1,
    CountForUser = 17,
    Max = 255,
  };

  // How a badge is earned.
  enum class Type {
    BitMask = 0,
    LinkedContents = 1,
    LinkedContentsBrisko = 2,
    ItemId = 3,
    Admin = 4
  };

  enum class ItemId { Trialnight2023 = 0 };

  struct IndexInfo {
    SaveIndex index;
    Type type;
    int bitMask;
    int idOrTitle;  // an ItemId, or a linked title
  };

  // The rows in view order: position = view index.
  static const std::array<IndexInfo, 18> IndexInfos;

  // 18 for an administrator, else 17 (the administrator row is the last).
  static int GetCount(bool isAdmin);
  // The row's save index; Empty for VIEW_INDEX_EMPTY or a view index outside the table.
  static SaveIndex ToSaveIndex(int viewIndex);
  // The view index of the row with that save index; VIEW_INDEX_EMPTY for 0 and for values no
  // row has (negative ones too).
  static int ToViewIndex(int saveIndex);
  // As above, but VIEW_INDEX_EMPTY for a badge the user has not acquired.
  static int ToViewIndex(int saveIndex, const IUserFacts& user, int badgeBitMask);
  // Types BitMask to ItemId: the row's bit is in the mask; Admin: `isAdmin`. A view index
  // outside the table raises std::out_of_range.
  static bool IsAcquiredBadge(int viewIndex, bool isAdmin, int badgeBitMask);
  static bool IsAdminViewIndex(int viewIndex);
  static bool IsEnabledItemId(const IUserFacts& user, ItemId itemId);
  // The badge bits the user earns at sign-in; `mustUpdateBadgesMaskBit` tells whether any of
  // them is missing from `currentBadgesBitMask` (then the connection flow sends them).
  static int GetStartupBitMask(bool& mustUpdateBadgesMaskBit, const IUserFacts& user,
                               int currentBadgesBitMask);
};

}  // namespace Util
