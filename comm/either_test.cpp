#include "comm/either.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "comm/errors.h"

namespace Zuq::Comm {
namespace {

using E = Either<std::string, int>;

TEST(Either, SidesAndGetOrElseFavourTheRight) {
  const E left = E::Left("bad");
  const E right = E::Right(4);
  EXPECT_TRUE(left.IsLeft());
  EXPECT_FALSE(left.IsRight());
  EXPECT_TRUE(right.IsRight());
  EXPECT_FALSE(right.IsLeft());
  EXPECT_EQ(left.GetOrElse(9), 9);
  EXPECT_EQ(right.GetOrElse(9), 4);
  EXPECT_EQ(left.Fold([](const std::string& s) { return s.size(); }, [](int) { return size_t{0}; }),
            3u);
  EXPECT_EQ(right.Fold([](const std::string&) { return 0; }, [](int v) { return v * 2; }), 8);
}

TEST(Either, MatchCallsTheOneSide) {
  std::string calls;
  E::Left("a").Match([&](const std::string&) { calls += "L"; }, [&](int) { calls += "R"; });
  E::Right(1).Match([&](const std::string&) { calls += "L"; }, [&](int) { calls += "R"; });
  E().Match([&](const std::string&) { calls += "L"; }, [&](int) { calls += "R"; });
  EXPECT_EQ(calls, "LR");
}

TEST(Either, Projections) {
  const E left = E::Left("x");
  EXPECT_THROW((void)left.Right().Get(), std::out_of_range);
  EXPECT_TRUE(left.Right().ToOption().IsEmpty());
  EXPECT_EQ(left.Right().GetOrElse(5), 5);
  EXPECT_EQ(left.Left().Get(), "x");
  EXPECT_EQ(left.Left().ToOption().Get(), "x");
  EXPECT_EQ(&left.Left().E(), &left);

  // A null left value is still a value of that side.
  using P = Either<std::shared_ptr<int>, int>;
  const auto nullLeft = P::Left(nullptr);
  ASSERT_TRUE(nullLeft.Left().ToOption().NonEmpty());
  EXPECT_EQ(nullLeft.Left().ToOption().Get(), nullptr);
}

TEST(Either, SameTypeOnBothSidesKeepsTheSide) {
  using S = Either<int, int>;
  EXPECT_TRUE(S::Left(1).IsLeft());
  EXPECT_EQ(S::Left(1).GetOrElse(7), 7);
  EXPECT_EQ(S::Right(1).GetOrElse(7), 1);
}

TEST(Either, NeitherSide) {
  const E neither;
  EXPECT_FALSE(neither.IsLeft());
  EXPECT_FALSE(neither.IsRight());
  EXPECT_THROW((void)neither.Left().Get(), std::out_of_range);
  EXPECT_EQ(neither.Right().GetOrElse(3), 3);
  for (auto call : {+[](const E& e) { (void)e.GetOrElse(1); },
                    +[](const E& e) {
                      (void)e.Fold([](const std::string&) { return 0; }, [](int) { return 0; });
                    }}) {
    try {
      call(neither);
      ADD_FAILURE() << "no throw";
    } catch (const GeneralError& e) {
      EXPECT_STREQ(e.what(), "You can not call this function on base class");
    }
  }
}

}  // namespace
}  // namespace Zuq::Comm
