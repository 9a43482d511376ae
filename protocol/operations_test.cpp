// What the operation tables offer to the code built on them (sessions, bindings, test servers).

#include "protocol/operations.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "protocol/login/login.h"
#include "protocol/multi/multi.h"
#include "protocol/testing.h"

namespace Zuqg::Protocol {
namespace {

using Testing::ToHex;

// The arguments of an operation are its request's fields, in wire order.
static_assert(std::is_same_v<Wire::FieldTypes<Login::LoginWithServerTimeRequest>,
                             std::tuple<std::vector<std::uint8_t>, std::vector<std::uint8_t>,
                                        std::int16_t, Login::String2, Login::String2>>);
static_assert(std::is_same_v<Wire::FieldTypes<Login::EnterApiRequest>, std::tuple<>>);
// Each row also has a name of its own, with its classes.
static_assert(std::is_same_v<Login::Ops::EnterApi::ErrorResponse, Login::EnterApiErrorResponse>);
static_assert(std::is_same_v<Multi::Ops::Hello::ErrorResponse, NoErrorResponse>);

TEST(OperationTable, RowsTellTheirClassesAndHowReplyStatusesAreRead) {
  std::vector<std::string> rows;
  Login::Operations::ForEach([&]<class Op>() {
    std::string row(Op::kName);
    row += Op::kHasErrorResponse ? " error-twin" : " one-class";
    row += Op::kResponseHasBody ? " body" : " header";
    rows.push_back(row);
  });
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Login error-twin body", "RegisterMyBasicInformation one-class header",
                      "GetMyBasicInformation error-twin body", "EnterApi error-twin body",
                      "LoginWithServerTime error-twin body"}));
}

TEST(OperationTable, VisitFindsTheRowOfACommandId) {
  // A test server answering a request it has decoded.
  std::string reply;
  EXPECT_TRUE(Multi::Operations::Visit(
      1, [&]<class Op>() { reply = ToHex(Op::Response::Make(8, 0)->ToByteString()); }));
  EXPECT_EQ(reply, "01 00 08 00 00 00 00 00 00 00 00 00");
  EXPECT_FALSE(Multi::Operations::Visit(2, []<class Op>() {}));
}

enum class Kind : std::int32_t { Normal = 0, Another = 101 };

struct Tagged {
  Kind Type = Kind::Normal;
  std::int32_t Id = 0;
  ZQ_RECORD(Tagged, Wire::As<std::int16_t>(Type), Id)
};

TEST(EnumerationField, WrittenInItsWireWidthAndSignExtendedWhenRead) {
  EXPECT_EQ(ToHex(Tagged{Kind::Another, 2}.ToByteString()), "65 00 02 00 00 00");
  IO::ByteStringReader reader(Testing::FromHex("FF FF 02 00 00 00"));
  EXPECT_EQ(static_cast<std::int32_t>(Tagged::Read(reader).Type), -1);
}

}  // namespace
}  // namespace Zuqg::Protocol
