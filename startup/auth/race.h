#pragma once

// The avatar race byte of the appearance record: one code per species and sex.

#include <cstdint>

enum class Race : std::uint8_t {
  RXM = 0,
  RXF = 1,
  PWV = 2,
  KOY = 3,
  LZM = 4,
  LZF = 5,
  TQM = 6,
  TQF = 7,
};
