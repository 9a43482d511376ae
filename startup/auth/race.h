#pragma once

// The avatar race byte of the appearance record: one code per species and sex. Values 0 to 7
// are the customisable races, assembled from parts; the ready-built avatars count down from 255.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class Race : std::uint8_t {
  RXM = 0,
  RXF = 1,
  PWV = 2,
  KOY = 3,
  LZM = 4,
  LZF = 5,
  TQM = 6,
  TQF = 7,
  XAN = 255,
  JAV = 254,
  UMB = 253,
  OKR = 252,
  ZEB = 251,
  VQ4 = 250,
  QJ3 = 249,
  YUR = 248,
  OWD = 247,
  WUD = 246,
  YIP = 245,
  IKS = 244,
  SET01 = 243,
  SET02 = 242,
  SET03 = 241,
  SET04 = 240,
  SET05 = 239,
  SET06 = 238,
  SET07 = 237,
  SET08 = 236,
  SET09 = 235,
  SET10 = 234,
  SET11 = 233,
  SET12 = 232,
  SET13 = 231,
  SET14 = 230,
  SET15 = 229,
  SET16 = 228,
  DYV = 227,
};

struct RaceName {
  Race race;
  std::string_view name;
};

// Every named race with its name as written.
inline constexpr std::array<RaceName, 37> kRaceNames = {{
    {Race::RXM, "RXM"},     {Race::RXF, "RXF"},     {Race::PWV, "PWV"},     {Race::KOY, "KOY"},
    {Race::LZM, "LZM"},     {Race::LZF, "LZF"},     {Race::TQM, "TQM"},     {Race::TQF, "TQF"},
    {Race::XAN, "XAN"},     {Race::JAV, "JAV"},     {Race::UMB, "UMB"},     {Race::OKR, "OKR"},
    {Race::ZEB, "ZEB"},     {Race::VQ4, "VQ4"},     {Race::QJ3, "QJ3"},     {Race::YUR, "YUR"},
    {Race::OWD, "OWD"},     {Race::WUD, "WUD"},     {Race::YIP, "YIP"},     {Race::IKS, "IKS"},
    {Race::SET01, "SET01"}, {Race::SET02, "SET02"}, {Race::SET03, "SET03"}, {Race::SET04, "SET04"},
    {Race::SET05, "SET05"}, {Race::SET06, "SET06"}, {Race::SET07, "SET07"}, {Race::SET08, "SET08"},
    {Race::SET09, "SET09"}, {Race::SET10, "SET10"}, {Race::SET11, "SET11"}, {Race::SET12, "SET12"},
    {Race::SET13, "SET13"}, {Race::SET14, "SET14"}, {Race::SET15, "SET15"}, {Race::SET16, "SET16"},
    {Race::DYV, "DYV"},
}};

// The race's name, or none for a value without one.
constexpr std::optional<std::string_view> NameOf(Race race) {
  for (const RaceName& entry : kRaceNames) {
    if (entry.race == race) return entry.name;
  }
  return std::nullopt;
}

// The race of that exact name, or none.
constexpr std::optional<Race> RaceFromName(std::string_view name) {
  for (const RaceName& entry : kRaceNames) {
    if (entry.name == name) return entry.race;
  }
  return std::nullopt;
}
