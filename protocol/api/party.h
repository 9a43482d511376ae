#pragma once

// Parties: create, invite, accept or reject, leave, break up, hand over, read and set the
// party's settings, search. Purpose, Policy and the member limit are the server's codes.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"
#include "protocol/api/records.h"

namespace Zuqg::Protocol::Api {

ZQ_REQUEST(CreatePartyRequest, 0xE000) {
  std::uint8_t MaxMember = 0;
  std::uint8_t Purpose = 0;
  std::uint8_t Policy = 0;
  std::uint8_t HideFromOther = 0;
  ZQ_FIELDS(MaxMember, Purpose, Policy, HideFromOther)
};
ZQ_RESPONSE(CreatePartyResponse, 0xE000){};

ZQ_REQUEST(InviteToPartyRequest, 0xE001) {
  std::int64_t GuestCid = 0;
  ZQ_FIELDS(GuestCid)
};
ZQ_RESPONSE(InviteToPartyResponse, 0xE001){};

ZQ_REQUEST(AcceptPartyInvitationRequest, 0xE002){};
ZQ_RESPONSE(AcceptPartyInvitationResponse, 0xE002){};

ZQ_REQUEST(RejectPartyInvitationRequest, 0xE003){};
ZQ_RESPONSE(RejectPartyInvitationResponse, 0xE003){};

ZQ_REQUEST(LeaveFromPartyRequest, 0xE004){};
ZQ_RESPONSE(LeaveFromPartyResponse, 0xE004){};

ZQ_REQUEST(BreakupPartyRequest, 0xE005){};
ZQ_RESPONSE(BreakupPartyResponse, 0xE005){};

ZQ_REQUEST(CancelPartyInvitingRequest, 0xE006) {
  std::int64_t TargetCid = 0;
  ZQ_FIELDS(TargetCid)
};
ZQ_RESPONSE(CancelPartyInvitingResponse, 0xE006){};

ZQ_REQUEST(ChangePartyOwnerRequest, 0xE007) {
  std::int64_t NewOwnerId = 0;
  ZQ_FIELDS(NewOwnerId)
};
ZQ_RESPONSE(ChangePartyOwnerResponse, 0xE007){};

ZQ_REQUEST(GetPartyInformationRequest, 0xE008){};
ZQ_RESPONSE(GetPartyInformationResponse, 0xE008) {
  std::uint8_t Purpose = 0;
  std::uint8_t Policy = 0;
  std::uint8_t HideFromOther = 0;
  std::vector<std::int64_t> Members;
  ZQ_FIELDS(Purpose, Policy, HideFromOther, Members)
};
ZQ_ERROR_RESPONSE(GetPartyInformationErrorResponse, 0xE008);

ZQ_REQUEST(SetPartyPolicyRequest, 0xE009) {
  std::uint8_t Purpose = 0;
  std::uint8_t Policy = 0;
  std::uint8_t HideFromOther = 0;
  ZQ_FIELDS(Purpose, Policy, HideFromOther)
};
ZQ_RESPONSE(SetPartyPolicyResponse, 0xE009){};

ZQ_REQUEST(SetPartyHidingStatusRequest, 0xE00A) {
  std::uint8_t HideFromOther = 0;
  ZQ_FIELDS(HideFromOther)
};
ZQ_RESPONSE(SetPartyHidingStatusResponse, 0xE00A){};

// SameRoom limits the hits to parties in the searcher's room.
ZQ_REQUEST(SearchPartiesRequest, 0xE00B) {
  std::uint8_t MaxMember = 0;
  std::uint8_t Purpose = 0;
  std::uint8_t Policy = 0;
  std::uint8_t SameRoom = 0;
  ZQ_FIELDS(MaxMember, Purpose, Policy, SameRoom)
};
ZQ_RESPONSE(SearchPartiesResponse, 0xE00B) {
  std::vector<SearchParty> Parties;
  ZQ_FIELDS(Parties)
};
ZQ_ERROR_RESPONSE(SearchPartiesErrorResponse, 0xE00B);

}  // namespace Zuqg::Protocol::Api
