#pragma once

// Fixed seats of arena venues: read the occupancy of a venue, reserve a seat, read the own
// reservation and cancel it. Venue, screen and seat numbers start at 1.

#include <cstdint>
#include <vector>

#include "protocol/api/family.h"
#include "protocol/api/records.h"

namespace Zuqg::Protocol::Api {

ZQ_REQUEST(GetFixedSeatVenueStatusRequest, 0x000A) {
  std::int16_t AreaType = 0;
  std::int32_t AreaId = 0;
  std::uint8_t Venue = 0;
  ZQ_FIELDS(AreaType, AreaId, Venue)
};
ZQ_RESPONSE(GetFixedSeatVenueStatusResponse, 0x000A) {
  std::vector<FixedSeatVenueStatus> Seats;
  ZQ_FIELDS(Seats)
};
ZQ_ERROR_RESPONSE(GetFixedSeatVenueStatusErrorResponse, 0x000A);

ZQ_REQUEST(GetFixedSeatListInCurrentAreaRequest, 0x000B) {
  std::uint8_t Venue = 0;
  ZQ_FIELDS(Venue)
};
// One entry per screen of the venue, in screen order.
ZQ_RESPONSE(GetFixedSeatListInCurrentAreaResponse, 0x000B) {
  std::vector<FixedSeatVenueStatus> Seats;
  ZQ_FIELDS(Seats)
};
ZQ_ERROR_RESPONSE(GetFixedSeatListInCurrentAreaErrorResponse, 0x000B);

ZQ_REQUEST(ReserveFixedSeatRequest, 0x000C) {
  std::int16_t AreaType = 0;
  std::int32_t AreaId = 0;
  std::uint8_t Venue = 0;
  std::uint8_t Screen = 0;
  std::uint8_t SeatNum = 0;
  ZQ_FIELDS(AreaType, AreaId, Venue, Screen, SeatNum)
};
// The occupancy after the request. A taken seat is refused with AlreadyExists (1002).
ZQ_RESPONSE(ReserveFixedSeatResponse, 0x000C) {
  std::vector<FixedSeatVenueStatus> Seats;
  ZQ_FIELDS(Seats)
};
ZQ_ERROR_RESPONSE(ReserveFixedSeatErrorResponse, 0x000C);

ZQ_REQUEST(GetMyFixedSeatRequest, 0x000D){};
// The occupancy first, then the own reservation.
ZQ_RESPONSE(GetMyFixedSeatResponse, 0x000D) {
  std::vector<FixedSeatVenueStatus> Seats;
  std::int16_t AreaType = 0;
  std::int32_t AreaId = 0;
  std::uint8_t Venue = 0;
  std::uint8_t Screen = 0;
  std::uint8_t SeatNum = 0;
  ZQ_FIELDS(Seats, AreaType, AreaId, Venue, Screen, SeatNum)
};
ZQ_ERROR_RESPONSE(GetMyFixedSeatErrorResponse, 0x000D);

// Releases whatever seat the user holds.
ZQ_REQUEST(CancelFixedSeatRequest, 0x000E){};
ZQ_RESPONSE(CancelFixedSeatResponse, 0x000E) {
  std::vector<FixedSeatVenueStatus> Seats;
  ZQ_FIELDS(Seats)
};
ZQ_ERROR_RESPONSE(CancelFixedSeatErrorResponse, 0x000E);

}  // namespace Zuqg::Protocol::Api
