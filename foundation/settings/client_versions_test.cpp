// The update check's version fold and comparison, and values picked by platform.

#include "foundation/settings/client_versions.h"

#include <gtest/gtest.h>

#include <string>

namespace Util {
namespace {

using Zuq::Engine::RuntimePlatform;
using Response = ClientVersions::GetVersionResponse;

// WindowsRomVersion is set to 1 so that a read of the wrong platform gives another answer. A call
// such as Required(0, 1) picks this overload, since int is an exact match for 0 and const char*
// needs a conversion.
Response Required(int android, int status = 0) {
  Response response;
  response.AndroidRomVersion = android;
  response.WindowsRomVersion = 1;
  response.ResultStatus(static_cast<std::int16_t>(status));
  return response;
}

bool Required(const char* version, int required) {
  return ClientVersions::Singleton().IsUpdateRequired(Required(required), version,
                                                      RuntimePlatform::Android);
}

TEST(ClientVersions, ComparesTheFoldedVersionWithTheRequiredOne) {
  EXPECT_FALSE(Required("1.10.0", 1'010'000));
  EXPECT_TRUE(Required("1.10.0", 1'010'001));
  // Missing parts are not padded: "2" folds to 2, not to 2,000,000.
  EXPECT_FALSE(Required("2", 2));
  EXPECT_TRUE(Required("2", 3));
  // 3,000,000,000 does not fit 32 bits; folded in 64 it is above every required version.
  EXPECT_FALSE(Required("3.0.0.0", 2'147'483'647));
  EXPECT_EQ(ClientVersions::Fold("999.999.999.999.999.999"), 999'999'999'999'999'999);
  // Leading zeros do not count: 002 folds as 2.
  EXPECT_EQ(ClientVersions::Fold("1.002.3"), 1'002'003);
}

TEST(ClientVersions, AFailedResponseRequiresAnUpdate) {
  // 9.9.9 folds to 9,009,009, far above the required 0, so only the status can make this true.
  EXPECT_TRUE(ClientVersions::Singleton().IsUpdateRequired(Required(0, 1), "9.9.9",
                                                           RuntimePlatform::Android));
  // A negative status fails as well, and the text would throw if it were folded, so the status
  // must be checked first.
  EXPECT_TRUE(ClientVersions::Singleton().IsUpdateRequired(Required(0, -5), "bad..text",
                                                           RuntimePlatform::Android));
}

TEST(ClientVersions, TextsOutsideThePatternGiveTheFormatError) {
  for (const char* version : {"1.1000", "1..2", "+1.0", "", ".1", "1.", "1.-2", "1.2a", " 1",
                              "1.0.0.0.0.0.0", "99999999999"}) {
    // Caught by hand rather than with EXPECT_THROW, to compare the message too. A text that is
    // accepted reaches ADD_FAILURE.
    try {
      Required(version, 0);
      ADD_FAILURE() << "accepted \"" << version << "\"";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), std::string(kVersionFormatMessage)) << version;
    }
  }
}

TEST(ClientVersions, TheRequiredVersionIsThatOfTheRunningPlatform) {
  Response response;
  // Four different values, so a getter that reads a neighbour's field is caught.
  response.WindowsRomVersion = 1;
  response.MacRomVersion = 2;
  response.AndroidRomVersion = 3;
  response.IosRomVersion = 4;
  // Holds a reference to response, which therefore has to outlive it.
  ClientVersions::RequiredVersions required(response);
  EXPECT_EQ(required.Of(RuntimePlatform::StandaloneWindows64), 1);
  EXPECT_EQ(required.Of(RuntimePlatform::StandaloneOsx), 2);
  EXPECT_EQ(required.Of(RuntimePlatform::Android), 3);
  EXPECT_EQ(required.Of(RuntimePlatform::Ios), 4);

  Zuq::Engine::World world;
  Zuq::Engine::Application::Of(world).platform = RuntimePlatform::Ios;
  EXPECT_EQ(required.OfCurrentPlatform(), 4);
  // 0.0.3 folds to 3: below the 4 of iOS but not below Android's 3, so true also shows which
  // platform was read.
  Zuq::Engine::Application::Of(world).version = "0.0.3";
  EXPECT_TRUE(ClientVersions::Singleton().IsUpdateRequired(response));
}

TEST(PlatformSpecific, ReadsBothJsonForms) {
  auto first = PlatformSpecificSerializable1<std::string>::FromJson(
      nlohmann::json::parse(R"({"standaloneWindows64":"w","standaloneOsx":"m","android":"a"})"));
  EXPECT_EQ(first.Of(RuntimePlatform::StandaloneWindows64), "w");
  EXPECT_EQ(first.Of(RuntimePlatform::StandaloneOsx), "m");
  EXPECT_EQ(first.Of(RuntimePlatform::Android), "a");
  EXPECT_EQ(first.Of(RuntimePlatform::Ios), "") << "a missing field keeps the default";

  // In this form one standalone field serves both Windows and macOS.
  auto second = nlohmann::json::parse(R"({"standalone":7,"android":8,"ios":9})")
                    .get<PlatformSpecificSerializable2<int>>();
  EXPECT_EQ(second.Of(RuntimePlatform::StandaloneWindows64), 7);
  EXPECT_EQ(second.Of(RuntimePlatform::StandaloneOsx), 7);
  EXPECT_EQ(second.Of(RuntimePlatform::Android), 8);
  EXPECT_EQ(second.Of(RuntimePlatform::Ios), 9);

  // A field of the wrong type throws; only a missing one keeps its default.
  EXPECT_THROW(
      PlatformSpecificSerializable2<int>::FromJson(nlohmann::json::parse(R"({"android":"eight"})")),
      nlohmann::json::type_error);
}

TEST(Application, ALinuxBuildReportsTheDesktopPlatform) {
#if defined(__linux__) && !defined(__ANDROID__)
  EXPECT_EQ(Zuq::Engine::Build::Platform(), RuntimePlatform::StandaloneWindows64);
#endif
  Zuq::Engine::World world;
  EXPECT_EQ(Zuq::Engine::Application::Of(world).version, Zuq::Engine::Build::Version());
  // The update check folds this text, so a build version outside the format would make the check
  // throw.
  EXPECT_NO_THROW(ClientVersions::Fold(Zuq::Engine::Build::Version()));
}

}  // namespace
}  // namespace Util
