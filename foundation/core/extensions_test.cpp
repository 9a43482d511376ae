/*
 * Checks the small helpers for lists, scene objects and player records. The list tests run one
 * table of indices through the overloads and then try null lists and resizing. The scene tests
 * build a small tree or a pair of hosts in a World of their own and step it where timing matters.
 * The record test reads the status flags and converts an older record filled with distinct
 * numbers, so that a mixed-up field shows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/world.h"
#include "foundation/core/basic_information_extensions.h"
#include "foundation/core/list_extensions.h"
#include "foundation/core/scene_extensions.h"

namespace Util {
namespace {

using Zuq::Engine::SceneObject;
using Zuq::Engine::World;

TEST(ListExtensionsTest, OutOfRangeOrMissingListsGiveTheDefault) {
  const std::array<int, 3> array = {10, 20, 30};
  const std::vector<int>* missing = nullptr;
  struct Case {
    std::ptrdiff_t index;
    int expected;
  };
  // Index 2 is the last valid one, 3 is one past the end and -1 lies before the start. The default
  // -1 is not an element of the array, so `expected == -1` also marks the cases that are out of
  // range.
  for (Case c : {Case{0, 10}, Case{2, 30}, Case{3, -1}, Case{-1, -1}}) {
    EXPECT_EQ(ListExtensions::Get(array, c.index, -1), c.expected) << c.index;
    EXPECT_EQ(ListExtensions::Get(std::span<const int>(array), c.index, -1), c.expected);
    EXPECT_EQ(ListExtensions::IsIndexOutOfRange(array, c.index), c.expected == -1);
    // Starts at 0, which is neither an element nor the default, so the check below proves that
    // TryGetValue writes the value on failure too.
    int value = 0;
    EXPECT_EQ(ListExtensions::TryGetValue(array, value, c.index, -1), c.expected != -1);
    EXPECT_EQ(value, c.expected);
  }
  EXPECT_EQ(ListExtensions::Get(missing, 0, 7), 7);
  std::string text = "x";
  const std::vector<std::string>* noNames = nullptr;
  EXPECT_FALSE(ListExtensions::TryGetValue(noNames, text, 0, "none"));
  EXPECT_EQ(text, "none");
}

TEST(ListExtensionsTest, ResizeCutsOrPadsAndSetsTheCapacity) {
  std::vector<int> list = {1, 2, 3, 4, 5};
  ListExtensions::Resize(list, 2, true);
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  // shrink_to_fit is only a request in the standard; the exact capacity here relies on the library
  // honouring it.
  EXPECT_EQ(list.capacity(), 2u);

  std::vector<std::string> names = {"a", "b", "c", "d", "e"};
  // Growing from 5 to 8 appends three empty strings. The shrink flag has no effect on this path.
  ListExtensions::Resize(names, 8, false);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e", "", "", ""}));
  EXPECT_GE(names.capacity(), 8u);
  ListExtensions::Resize(names, 1, false);
  EXPECT_EQ(names.size(), 1u);
  EXPECT_GE(names.capacity(), 8u) << "kept without shrinkCapacity";
}

TEST(SceneExtensionsTest, FindInChildrenSearchesPreOrderFromItself) {
  World world;
  // The pre-order walk is Target, First, Deep, Second, Deep, Target. Both searched names occur
  // twice, so the returned address tells which one was met first.
  SceneObject& root = world.CreateObject("Target");
  SceneObject& first = world.CreateObject("First", &root.transform());
  SceneObject& second = world.CreateObject("Second", &root.transform());
  SceneObject& early = world.CreateObject("Deep", &first.transform());
  world.CreateObject("Deep", &second.transform());
  world.CreateObject("Target", &second.transform());

  EXPECT_EQ(TransformExtensions::FindInChildren(root.transform(), "Target"), &root.transform());
  EXPECT_EQ(TransformExtensions::FindInChildren(root.transform(), "Deep"), &early.transform());
  // Names are compared with regard to case.
  EXPECT_EQ(TransformExtensions::FindInChildren(root.transform(), "deep"), nullptr);
  // "First" is a sibling of `second`, and the search does not leave the subtree it starts from.
  EXPECT_EQ(TransformExtensions::FindInChildren(second.transform(), "First"), nullptr);
}

TEST(SceneExtensionsTest, ExecuteAtEndOfFrameRunsAfterTheFrameUnlessItsComponentWent) {
  struct Host : Zuq::Engine::Component {};
  World world;
  Host& host = world.CreateObject("Host").AddComponent<Host>();
  Host& gone = world.CreateObject("Gone").AddComponent<Host>();
  std::vector<std::string> calls;
  world.FrameHook(Zuq::Engine::FramePhase::BeforeLateFrame).Add([&] { calls.push_back("late"); });
  ComponentExtensions::ExecuteAtEndOfFrame(host, [&] { calls.push_back("end of frame"); });
  ComponentExtensions::ExecuteAtEndOfFrame(gone, [&] { calls.push_back("gone"); });
  // An empty action is accepted and must neither fail nor add a call.
  ComponentExtensions::ExecuteAtEndOfFrame(host, nullptr);
  // The owner goes before the frame ends, so the action queued for it is dropped while the one for
  // `host` still runs.
  world.Destroy(gone);
  world.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"late", "end of frame"}));
}

TEST(BasicInformationExtensionsTest, FlagsAndTheOlderRecordConverted) {
  Zuqg::Protocol::Api::BasicInformation2 record;
  struct Case {
    std::uint8_t status;
    bool administrator, guest;
  };
  // Status 2 alone means administrator and 4 alone means guest; 6 = 4 + 2 gives both, and 1 gives
  // neither.
  for (Case c :
       {Case{6, true, true}, Case{1, false, false}, Case{2, true, false}, Case{4, false, true}}) {
    record.OnlineStatus = c.status;
    // The unary plus turns the 8-bit status into an int, so a failure prints a number and not a
    // character.
    EXPECT_EQ(BasicInformationExtensions::IsAdministrator(record), c.administrator) << +c.status;
    EXPECT_EQ(BasicInformationExtensions::IsGuest(record), c.guest) << +c.status;
  }

  Zuqg::Protocol::Api::BasicInformation old;
  old.RaceID = 1;
  old.DisplayName.Str("ミライ");
  old.OnlineStatus = 2;
  // Not carried over: the converted record is expected to hold 128 whatever stands here.
  old.Physique = 77;
  old.Skin_color1 = 3;
  old.Head = 4;
  // The first number becomes the attire index, the second its colour and, for the upper part only,
  // the last one the logo. The numbers from 90 up are fillers that must not turn up in the result.
  old.Equipment.Upper = {501, 5, 90, 91, 92, 6};
  old.Equipment.Lower = {602, 7, 93, 94, 95, 96};
  // Nothing of the hat is taken over: both accessory indices are expected to stay 0.
  old.Equipment.Hat = {700, 97, 98, 99, 100, 101};
  auto converted = BasicInformationExtensions::ToBasicInformation2(old);
  EXPECT_EQ(converted.Race, 1);
  EXPECT_EQ(converted.DisplayName.Str(), "ミライ");
  EXPECT_EQ(converted.OnlineStatus, 2);
  EXPECT_EQ(converted.Physique, 128);
  EXPECT_EQ(converted.FaceIndex, 4);
  EXPECT_EQ(converted.UpperAttireIndex, 501);
  EXPECT_EQ(converted.LowerAttireIndex, 602);
  EXPECT_EQ(converted.BaseColorIndex, 3);
  EXPECT_EQ(converted.UpperAttireColorIndex, 5);
  EXPECT_EQ(converted.LowerAttireColorIndex, 7);
  EXPECT_EQ(converted.LogoIndex, 6);
  EXPECT_EQ(converted.Accessory1Index, 0);
  EXPECT_EQ(converted.Accessory2Index, 0);
}

}  // namespace
}  // namespace Util
