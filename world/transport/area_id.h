#pragma once

// The areas of the venue by the id the API server knows them by. The action log records the
// entry into area N (N at most 99) as action 100 + N.

#include <cstdint>

namespace Scenes::Field {

enum class AreaId : std::int32_t {
  // No area: the empty destination; never reported to the server.
  NoChange = 0,
  Entrance = 1,
  MainStreet = 2,
  ArenaA = 3,
  ArenaB = 4,
  SubStreet = 5,
  Communication = 6,
  Quiz4 = 7,
  Vestrada = 8,
  Quiz4B = 9,
  TicketA = 10,
  TicketB = 11,
  ArenaPre2023 = 12,
  TicketPre2023 = 13,
  Unused0 = 14,
  Unused1 = 15,
  Unused2 = 16,
  Unused3 = 17,
  Unused4 = 18,
  Village = 19,
  ArenaA2021 = 20,
  ArenaB2021 = 21,
  Hub = 22,
  Theater = 23,
  FanMeeting = 24,
  Vote = 25,
  Arena2023 = 26,
};

}  // namespace Scenes::Field
