#pragma once

// The update check: the app's version text against the lowest version the server accepts for
// the running platform. A version text is parts of ASCII digits joined by "."; each part is 0 to
// 999 and the parts fold as base-1000 digits (1.2.3 is 1,002,003) in 64 bits, so at most six
// parts fit. Any other text raises std::invalid_argument with kVersionFormatMessage.

#include <cstdint>
#include <string_view>

#include "engine/application.h"
#include "foundation/settings/platform_specific.h"
#include "protocol/api/lobby.h"

namespace Util {

inline constexpr std::string_view kVersionFormatMessage =
    "プロジェクトバージョンは \\d{1,3}(\\.\\d{1,3})* の形式で指定する必要があります。";

class ClientVersions {
 public:
  using GetVersionResponse = Zuqg::Protocol::Api::GetVersionResponse;

  // The server's minimum versions by platform.
  class RequiredVersions : public PlatformSpecific<int> {
   public:
    explicit RequiredVersions(const GetVersionResponse& response) : getVersionResponse_(response) {}
    int StandaloneWindows64() const override { return getVersionResponse_.WindowsRomVersion; }
    int StandaloneOsx() const override { return getVersionResponse_.MacRomVersion; }
    int Android() const override { return getVersionResponse_.AndroidRomVersion; }
    int Ios() const override { return getVersionResponse_.IosRomVersion; }

   private:
    const GetVersionResponse& getVersionResponse_;
  };

  static ClientVersions& Singleton();

  // True for a response that failed, or one whose required version for the running platform
  // is above the application's version (Application::Of(World::Current())).
  bool IsUpdateRequired(const GetVersionResponse& getVersionResponse) const;
  bool IsUpdateRequired(const GetVersionResponse& getVersionResponse, std::string_view version,
                        Zuq::Engine::RuntimePlatform platform) const;

  // The folded value of a version text ("1.10.0" is 1,010,000).
  static std::int64_t Fold(std::string_view version);

 private:
  ClientVersions() = default;
};

}  // namespace Util
