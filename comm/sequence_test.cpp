#include "comm/sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "comm/holder.h"

namespace Zuq::Comm {
namespace {

using namespace ExtensionMethods;

TEST(MkString, JoinsTextFormsWithTheSeparator) {
  EXPECT_EQ(MkString(std::vector<std::string>{"a", "b", "c"}, ","), "a,b,c");
  EXPECT_EQ(MkString(std::vector<std::string>{"a"}, ","), "a");
  EXPECT_EQ(MkString(std::vector<std::string>{}, ","), "");
  EXPECT_EQ(MkString(std::vector<int>{1, 2}, "&"), "1&2");
  EXPECT_EQ(MkString(std::vector<double>{0.5, -1e20}, ""), "0.5-1e+20");
}

TEST(Slice, CopiesTheHalfOpenRange) {
  const std::vector<int> src{1, 2, 3, 4};
  EXPECT_EQ(Slice(src, 1, 3), (std::vector<int>{2, 3}));
  EXPECT_TRUE(Slice(src, 2, 2).empty());
  EXPECT_EQ(Slice(src, 0, 4), src);
  EXPECT_THROW(Slice(src, 3, 2), std::out_of_range);
  EXPECT_THROW(Slice(src, 0, 5), std::out_of_range);
}

TEST(ForEach, SkipsNullOnly) {
  int calls = 0;
  ForEach(std::shared_ptr<int>(), [&](const auto&) { ++calls; });
  EXPECT_EQ(calls, 0);
  int seen = -1;
  ForEach(0, [&](int v) { seen = v; });
  EXPECT_EQ(seen, 0);
}

TEST(PairTrio, DefaultsAndFieldOrder) {
  const Pair<std::string, int> empty;
  EXPECT_EQ(empty.First, "");
  EXPECT_EQ(empty.Second, 0);
  Pair<int, std::string> p(1, "x");
  p.Second = "y";
  EXPECT_EQ(p, (Pair<int, std::string>(1, "y")));
  const Trio<int, char, double> t(1, 'b', 3.0);
  EXPECT_EQ(t.Second, 'b');
  EXPECT_EQ(t.Third, 3.0);
}

TEST(Holder, AWriteIsSeenByTheOtherHolder) {
  auto shared = std::make_shared<Holder<Option<int>>>();
  auto other = shared;
  EXPECT_TRUE(other->V().IsEmpty());
  std::thread writer([shared] { shared->V(Some(5)); });
  writer.join();
  EXPECT_EQ(other->V().Get(), 5);
}

}  // namespace
}  // namespace Zuq::Comm
