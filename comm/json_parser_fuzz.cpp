// Parses arbitrary bytes. A parse either fails with one of the parser's own errors or gives a
// tree whose printed text is valid JSON and parses back to the same document (numbers equal by
// value: a double -0 prints as -0, which reads back as the integer 0).
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "comm/json_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Zuq::Comm;
  try {
    JsonParser parser(std::span<const std::uint8_t>(data, size));
    const auto tree = parser.Parse();
    if (tree.IsEmpty()) return 0;
    const std::string printed = tree.Get()->ToJsonString();
    if (!nlohmann::json::accept(printed)) std::abort();
    const auto again = JsonParser(std::string_view(printed)).Parse();
    if (again.IsEmpty()) std::abort();
    if (nlohmann::json::parse(again.Get()->ToJsonString()) != nlohmann::json::parse(printed)) {
      std::abort();
    }
  } catch (const GeneralError&) {
    // InvalidJsonTokenException, InvalidJsonFormatException, FormatError and the watchdog.
  }
  return 0;
}
