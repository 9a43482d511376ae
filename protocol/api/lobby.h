#pragma once

// The road into the world and between worlds: greeting a fresh API connection, the version
// check, entering a room (which names the real-time server and its token), the area-server lists,
// the moves between area servers and the field-area reports.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"
#include "protocol/api/records.h"

namespace Zuqg::Protocol::Api {

// Kinds of area server; 32 bits in memory, 16 on the wire (sign-extended when read). Values the
// table does not name pass through unchanged.
enum class AreaTypeEnum : std::int32_t {
  NormalArea = 0,
  EventArea = 1,
  AnotherArea1 = 101,
  AnotherArea2 = 102,
  AnotherArea3 = 103,
};

// The id that SendCurrentFieldAreaRequest reports: the field area in the upper 32 bits, the
// sub-area, taken as unsigned, in the lower 32 (area 3, sub-area -1 is 0x00000003FFFFFFFF).
constexpr std::int64_t FieldAreaId(std::int32_t area, std::int32_t subArea) {
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(area)) << 32) |
      static_cast<std::uint32_t>(subArea));
}

// The first request on a new API connection, with the login server's 16-byte API token.
ZQ_REQUEST(HelloRequest, 0x0001) {
  std::vector<std::uint8_t> AgentToken;
  ZQ_FIELDS(Wire::Fixed<16>(AgentToken))
};
ZQ_RESPONSE(HelloResponse, 0x0001){};

ZQ_REQUEST(GetAreaListRequest, 0x0002){};
ZQ_RESPONSE(GetAreaListResponse, 0x0002) {
  std::vector<AreaInfo> AreaInfos;
  ZQ_FIELDS(AreaInfos)
};
ZQ_ERROR_RESPONSE(GetAreaListErrorResponse, 0x0002);

ZQ_REQUEST(EnterLobbyRequest, 0x0003) {
  std::int32_t AreaId = 0;
  ZQ_FIELDS(AreaId)
};
// The room's real-time server and the token that greets it.
ZQ_RESPONSE(EnterLobbyResponse, 0x0003) {
  EndPoint RtEndPoint;
  std::vector<std::uint8_t> Token;
  ZQ_FIELDS(RtEndPoint, Wire::Fixed<16>(Token))
};
ZQ_ERROR_RESPONSE(EnterLobbyErrorResponse, 0x0003);

ZQ_REQUEST(GetAreaWithMasterBotListRequest, 0x0004){};
ZQ_RESPONSE(GetAreaWithMasterBotListResponse, 0x0004) {
  std::vector<AreaWithMasterBotInfo> AreaWithMasterBotInfos;
  ZQ_FIELDS(AreaWithMasterBotInfos)
};
ZQ_ERROR_RESPONSE(GetAreaWithMasterBotListErrorResponse, 0x0004);

ZQ_REQUEST(ChangeAreaServerRequest, 0x0005) {
  std::int32_t NewAreaId = 0;
  ZQ_FIELDS(NewAreaId)
};
// The area the user is on after the request; sent on failure too.
ZQ_RESPONSE(ChangeAreaServerResponse, 0x0005) {
  std::int32_t AreaId = 0;
  ZQ_FIELDS(AreaId)
};

// The server chooses the area.
ZQ_REQUEST(EnterLobbySomewhereRequest, 0x0006){};
ZQ_RESPONSE(EnterLobbySomewhereResponse, 0x0006) {
  std::int32_t AreaId = 0;
  EndPoint RtEndPoint;
  std::vector<std::uint8_t> Token;
  ZQ_FIELDS(AreaId, RtEndPoint, Wire::Fixed<16>(Token))
};
ZQ_ERROR_RESPONSE(EnterLobbySomewhereErrorResponse, 0x0006);

ZQ_REQUEST(GetVersionRequest, 0x0007){};
// The Rom versions are the lowest accepted client versions per platform, each dotted version
// read as a base-1000 number (1.2.3 is 1002003).
ZQ_RESPONSE(GetVersionResponse, 0x0007) {
  std::int32_t MasterCdnVersion = 0;
  std::int32_t AssetVersion = 0;
  std::int32_t AndroidRomVersion = 0;
  std::int32_t IosRomVersion = 0;
  std::int32_t WindowsRomVersion = 0;
  std::int32_t MacRomVersion = 0;
  ZQ_FIELDS(MasterCdnVersion, AssetVersion, AndroidRomVersion, IosRomVersion, WindowsRomVersion,
            MacRomVersion)
};
ZQ_ERROR_RESPONSE(GetVersionErrorResponse, 0x0007);

ZQ_REQUEST(MoveByChangingAreaServerTypeRequest, 0x0008) {
  AreaTypeEnum NewAreaType = AreaTypeEnum::NormalArea;
  std::int32_t NewAreaId = 0;
  ZQ_FIELDS(Wire::As<std::int16_t>(NewAreaType), NewAreaId)
};
// The area server the user is on afterwards; sent on failure too.
ZQ_RESPONSE(MoveByChangingAreaServerTypeResponse, 0x0008) {
  AreaTypeEnum AreaType = AreaTypeEnum::NormalArea;
  std::int32_t AreaId = 0;
  ZQ_FIELDS(Wire::As<std::int16_t>(AreaType), AreaId)
};

ZQ_REQUEST(GetListWithAreaTypeRequest, 0x0009) {
  AreaTypeEnum AreaType = AreaTypeEnum::NormalArea;
  ZQ_FIELDS(Wire::As<std::int16_t>(AreaType))
};
ZQ_RESPONSE(GetListWithAreaTypeResponse, 0x0009) {
  std::vector<AreaInfo> AreaInfos;
  ZQ_FIELDS(AreaInfos)
};
ZQ_ERROR_RESPONSE(GetListWithAreaTypeErrorResponse, 0x0009);

// The area another user is in.
ZQ_REQUEST(GetAreaIdRequest, 0x1003) {
  std::int64_t Uid = 0;
  ZQ_FIELDS(Uid)
};
ZQ_RESPONSE(GetAreaIdResponse, 0x1003) {
  std::int32_t AreaId = 0;
  ZQ_FIELDS(AreaId)
};
ZQ_ERROR_RESPONSE(GetAreaIdErrorResponse, 0x1003);

// The field area the local player has just entered (see FieldAreaId).
ZQ_REQUEST(SendCurrentFieldAreaRequest, 0x100C) {
  std::int64_t FieldAreaId = 0;
  ZQ_FIELDS(FieldAreaId)
};
ZQ_RESPONSE(SendCurrentFieldAreaResponse, 0x100C){};

}  // namespace Zuqg::Protocol::Api
