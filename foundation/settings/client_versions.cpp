/*
 * Decides whether the app must be updated by folding its version text into one number and
 * comparing it with the number the server requires for the platform. The short overload takes
 * version and platform from the current world's Application and passes them to the long one.
 */
#include "foundation/settings/client_versions.h"

#include <stdexcept>
#include <string>

#include "engine/world.h"

namespace Util {

namespace {

constexpr int kMaxParts = 6;  // 1000^6 still fits a signed 64-bit value

[[noreturn]] void FormatError() {
  throw std::invalid_argument(std::string(kVersionFormatMessage));
}

}  // namespace

ClientVersions& ClientVersions::Singleton() {
  static ClientVersions singleton;
  return singleton;
}

std::int64_t ClientVersions::Fold(std::string_view version) {
  std::int64_t folded = 0;
  int parts = 0;
  for (std::size_t from = 0;;) {
    std::size_t dot = version.find('.', from);
    std::string_view part = version.substr(from, dot == std::string_view::npos ? dot : dot - from);
    if (part.empty() || ++parts > kMaxParts) FormatError();
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') FormatError();
      value = value * 10 + (c - '0');
      // Checked after every digit, so value stays below 10,000 and a long run of digits cannot
      // overflow the int.
      if (value > 999) FormatError();
    }
    // 1.10.0 runs 1, then 1 * 1000 + 10 = 1010, then 1,010,000.
    folded = folded * 1000 + value;
    if (dot == std::string_view::npos) return folded;
    from = dot + 1;
  }
}

bool ClientVersions::IsUpdateRequired(const GetVersionResponse& getVersionResponse) const {
  const auto& application = Zuq::Engine::Application::Of(Zuq::Engine::World::Current());
  return IsUpdateRequired(getVersionResponse, application.version, application.platform);
}

bool ClientVersions::IsUpdateRequired(const GetVersionResponse& getVersionResponse,
                                      std::string_view version,
                                      Zuq::Engine::RuntimePlatform platform) const {
  // Comes before Fold, so a failed response answers true even when the version text is malformed.
  if (getVersionResponse.ResultStatus() != 0) return true;
  std::int64_t current = Fold(version);
  return current < RequiredVersions(getVersionResponse).Of(platform);
}

}  // namespace Util
