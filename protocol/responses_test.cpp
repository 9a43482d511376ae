#include "protocol/responses.h"

#include <gtest/gtest.h>

#include "protocol/api/family.h"
#include "protocol/login/login.h"
#include "protocol/multi/multi.h"
#include "protocol/peer/peer.h"

namespace Zuqg::Protocol {
namespace {

using Client::GenericResponse;

// A response of the API family with a chosen command id.
template <std::uint16_t Id>
struct Probe final : ResponseMessage<Probe<Id>, Api::Family, Id, "Probe"> {};

TEST(ErrorCode, FormatsFamilyCommandAndStatus) {
  struct Case {
    std::shared_ptr<::Zuq::Comm::Response> response;
    const char* code;
  };
  const Case cases[] = {
      {Probe<0x100A>::Make(0, 1003), "2-100A-01003"},
      {Probe<0xE201>::Make(0, 2300), "2-E201-02300"},
      {Probe<0x0090>::Make(0, 0), "2-0090-00000"},
      {Probe<0x7000>::Make(0, -1), "2-7000-65535"},
      {Login::GeneralResponse::ConnectionFailure(), "1-0000-00001"},
      {Api::GeneralResponse::Disconnected(), "2-0000-00002"},
      {MultiAPI::GeneralResponse::Disconnected(), "0-0000-00002"},
      {Multi::HelloResponse::Make(0, 503), "3-0001-00503"},
      {std::make_shared<GenericResponse>(0, 5, 3, 0), "0-0005-00003"},
      {std::make_shared<GenericResponse>(7, 1, 2, 0), "7-0001-00002"},
      {ZuqgNetworkClient::Protocol::EchoResponse::Make(0, 9, std::vector<std::uint8_t>{}),
       "0-4000-00009"},
      {std::make_shared<RtInnerResponse>(0, 4), "0-0000-00004"},
      {nullptr, "0-0000-00000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResponseExtensions::ToErrorCode(c.response), c.code);
  }
}

TEST(ErrorCode, PackageIdsAndSuccess) {
  EXPECT_EQ(ResponseExtensions::GetPackageId(Multi::HelloResponse::Make(0, 0)), 3);
  EXPECT_EQ(ResponseExtensions::GetPackageId(MultiAPI::GeneralResponse::Success()), 0);
  EXPECT_EQ(ResponseExtensions::GetPackageId(std::shared_ptr<GenericResponse>()), 0);

  EXPECT_TRUE(ResponseExtensions::IsSuccess(Api::GeneralResponse::Success()));
  EXPECT_FALSE(ResponseExtensions::IsSuccess(Api::GeneralResponse::ConnectionFailure()));
  EXPECT_FALSE(ResponseExtensions::IsSuccess(Api::GeneralResponse::Disconnected()));
  EXPECT_FALSE(ResponseExtensions::IsSuccess(std::shared_ptr<::Zuq::Comm::Response>()));
}

TEST(GeneralResponse, EveryReadGivesANewObject) {
  auto a = Login::GeneralResponse::Success();
  auto b = Login::GeneralResponse::Success();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Timestamp(), 0);
  EXPECT_EQ(b->ResultStatus(), Login::GeneralResponse::ResultStatusValue::Success);
  EXPECT_EQ(a->CmdId(), 0);
}

TEST(GenericResponse, IsNeverDecoded) {
  IO::ByteStringReader reader(IO::ByteString{1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_THROW(GenericResponse::Read(reader), std::logic_error);
  EXPECT_EQ(reader.Position(), 10u);
}

}  // namespace
}  // namespace Zuqg::Protocol
