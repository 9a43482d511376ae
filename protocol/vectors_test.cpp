// Hand-written byte vectors of the message and record layouts, and how the decoders pick a class.

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>

#include "protocol/api/records.h"
#include "protocol/login/login.h"
#include "protocol/multi/multi.h"
#include "protocol/peer/peer.h"
#include "protocol/testing.h"

namespace Zuqg::Protocol {
namespace {

using Testing::FromHex;
using Testing::HexBytes;
using Testing::ToHex;

std::vector<std::uint8_t> Sequence(std::uint8_t first, std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

Api::BasicInformation2 Appearance(std::optional<std::string> name) {
  Api::BasicInformation2 info;
  info.DisplayName = Api::String24(std::move(name));
  return info;
}

struct EncodeCase {
  const char* name;
  std::function<IO::ByteString()> encode;
  const char* hex;
};

class Encodes : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encodes, ToTheHandWrittenBytes) {
  const auto& c = GetParam();
  const auto expected = HexBytes(c.hex);
  const auto bytes = c.encode();
  EXPECT_EQ(ToHex(bytes), ToHex(IO::ByteString(expected)));
  EXPECT_EQ(bytes.Length(), expected.size());
}

const EncodeCase kEncodeCases[] = {
    {"LoginWithServerTimeRequestIs50Bytes",
     [] {
       return Login::LoginWithServerTimeRequest::Make(1, Sequence(0x00, 16), Sequence(0x10, 16), 1,
                                                      Login::String2("JP"), Login::String2("ja"))
           ->ToByteString();
     },
     "05 00  01 00 00 00 00 00 00 00"
     "  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"
     "  10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F"
     "  01 00  82 4A 50  82 6A 61"},
    {"ThreeCharacterRegionIsSentAsItsFirstTwo",
     [] {
       return Login::LoginRequest::Make(2, Sequence(0, 16), Sequence(0, 16), 1,
                                        Login::String2("JPN"), Login::String2())
           ->ToByteString();
     },
     "01 00  02 00 00 00 00 00 00 00"
     "  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"
     "  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"
     "  01 00  82 4A 50  80"},
    {"EnterApiResponseIs36Bytes",
     [] {
       return Login::EnterApiResponse::Make(3, 0, Api::EndPoint{{10, 0, 0, 7}, 9000},
                                            Sequence(0xA0, 16))
           ->ToByteString();
     },
     "04 00  03 00 00 00 00 00 00 00  00 00  0A 00 00 07  28 23 00 00"
     "  A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF"},
    {"ResponseWithoutBodyIsTheHeader",
     [] { return Login::RegisterMyBasicInformationResponse::Make(7, 1)->ToByteString(); },
     "02 00  07 00 00 00 00 00 00 00  01 00"},
    {"EndPointNames10_0_0_7",
     [] {
       return (Api::EndPoint{{10, 0, 0, 7}, 9000}).ToByteString();
     },
     "0A 00 00 07 28 23 00 00"},
    {"BasicInformation2WithNameAbcIs20Bytes", [] { return Appearance("abc").ToByteString(); },
     "00  83 61 62 63  00 00 00  00 00  00 00  00 00 00 00  00 00  00 00"},
    {"BasicInformation2WithUnsetNameIs17Bytes",
     [] { return Appearance(std::nullopt).ToByteString(); },
     "00  80  00 00 00  00 00  00 00  00 00 00 00  00 00  00 00"},
    {"ThirtyUnitNameIsWrittenAsItsFirst24",
     [] { return Appearance("abcdefghijklmnopqrstuvwxyz0123").ToByteString(); },
     "00  98 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74 75 76 77 78"
     "  00 00 00  00 00  00 00  00 00 00 00  00 00  00 00"},
    {"SurrogatePairSplitByTheCutBecomesReplacementCharacter",
     [] { return Wire::Encode(Login::String2("a\xF0\x9F\x98\x80")); }, "84 61 EF BF BD"},
    {"ProfileCardIs37BytesWithLeftBackAt2AndAnotherName1At18",
     [] {
       Api::ProfileCard card;
       card.Race = 0xAA;
       card.Pose = 0xBB;
       card.LeftBack = 0x0807060504030201;
       card.RightBack = -1;
       card.AnotherName1 = 0x2211;
       card.FavStory3 = 0xCC;
       return card.ToByteString();
     },
     "AA BB  01 02 03 04 05 06 07 08  FF FF FF FF FF FF FF FF  11 22  00 00"
     "  00 00 00  00 00 00  00 00 00  00 00 00  00 00 CC"},
    {"ReceivedGiftItemWithoutItemsEndsWithAnEmptyList",
     [] {
       return (Api::ReceivedGiftItem{1, 2, 3, {}}).ToByteString();
     },
     "01 00 00 00 00 00 00 00  02 00 00 00 00 00 00 00  03 00 00 00 00 00 00 00  80"},
    {"PlayerPositionIs30Bytes",
     [] {
       return (Multi::PlayerPosition{{1, 2, 3}, 90, 1, 7, 3, std::vector<std::uint8_t>(10)})
           .ToByteString();
     },
     "00 00 80 3F 00 00 00 40 00 00 40 40 5A 00 01 00 07 00 03 00"
     "  00 00 00 00 00 00 00 00 00 00"},
    {"LongerTokenGoesOutAsItsFirst16Bytes",
     [] { return Multi::HelloRequest::Make(4, Sequence(0x30, 20))->ToByteString(); },
     "01 00  04 00 00 00 00 00 00 00"
     "  30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F"},
    {"EchoRequestIs14Bytes",
     [] {
       return ZuqgNetworkClient::Protocol::EchoRequest::Make(0, std::vector<std::uint8_t>{1, 2, 3})
           ->ToByteString();
     },
     "00 40  00 00 00 00 00 00 00 00  83 01 02 03"},
    {"EchoRequestCarriedWithItsKindByteIs15Bytes",
     [] {
       return IO::ByteString(std::uint8_t{0}) +
              ZuqgNetworkClient::Protocol::EchoRequest::Make(0, std::vector<std::uint8_t>{1, 2, 3})
                  ->ToByteString();
     },
     "00  00 40  00 00 00 00 00 00 00 00  83 01 02 03"},
    {"SampleRpc1RequestIs25Bytes",
     [] {
       return ZuqgNetworkClient::Protocol::SampleRpc1Request::Make(1, 2, 3, 4, 5)->ToByteString();
     },
     "01 40  01 00 00 00 00 00 00 00  02 00 00 00  03 00 00 00 00 00 00 00  04  05 00"},
};

INSTANTIATE_TEST_SUITE_P(Vectors, Encodes, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoginDecoder, SuccessReadsTheBodyAndFailureStopsAfterTheHeader) {
  Login::LoginProtocolDecoder decoder;
  const char* body = "40 E2 01 00 00 00 00 00  00 10 A5 D4 E8 00 00 00";
  {
    IO::ByteStringReader reader(
        FromHex(std::string("05 00 09 00 00 00 00 00 00 00 00 00 ") + body));
    ASSERT_EQ(reader.Length(), 28u);
    auto response = decoder.DecodeResponse(reader).GetOrElse(nullptr);
    auto* ok = dynamic_cast<Login::LoginWithServerTimeResponse*>(response.get());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Timestamp(), 9);
    EXPECT_EQ(ok->Uid, 123456);
    EXPECT_EQ(ok->ServerTime, 1000000000000);
  }
  {
    IO::ByteStringReader reader(
        FromHex(std::string("05 00 09 00 00 00 00 00 00 00 F7 01 ") + body));
    auto response = decoder.DecodeResponse(reader).GetOrElse(nullptr);
    auto* error = dynamic_cast<Login::LoginWithServerTimeErrorResponse*>(response.get());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->ResultStatus(), 503);
    EXPECT_EQ(reader.Position(), 12u);
  }
}

TEST(LoginDecoder, IdTwoIsAlwaysItsResponseAndUnknownIdsGiveNone) {
  Login::LoginProtocolDecoder decoder;
  IO::ByteStringReader registered(FromHex("02 00  05 00 00 00 00 00 00 00  01 00"));
  auto response = decoder.DecodeResponse(registered).GetOrElse(nullptr);
  ASSERT_NE(dynamic_cast<Login::RegisterMyBasicInformationResponse*>(response.get()), nullptr);
  EXPECT_EQ(response->ResultStatus(), 1);

  for (const char* id : {"00 00", "06 00"}) {
    IO::ByteStringReader reader(FromHex(std::string(id) + " 05 00 00 00 00 00 00 00 00 00"));
    EXPECT_TRUE(decoder.DecodeResponse(reader).IsEmpty()) << id;
    EXPECT_EQ(reader.Position(), 2u) << "nothing is read after an unknown id";
  }
}

TEST(LoginDecoder, DecodesWhatTheEncoderWrote) {
  Api::BasicInformation info;
  info.RaceID = 3;
  info.DisplayName = Api::String24("\xE3\x81\x82\xE3\x81\x84");
  info.Equipment.Shoes = {7, 1, 2, 3, 4, 5};
  info.Equipment.Material = -2;
  const auto sent = Login::RegisterMyBasicInformationRequest::Make(11, info);
  IO::ByteStringReader reader(sent->ToByteString());
  EXPECT_EQ(sent->ToByteString().Length(), 10u + 66u + 6u);

  auto request = Login::LoginProtocolDecoder().DecodeRequest(reader).GetOrElse(nullptr);
  auto* got = dynamic_cast<Login::RegisterMyBasicInformationRequest*>(request.get());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Timestamp(), 11);
  EXPECT_EQ(got->Info, info);
}

TEST(Records, EndPointNamesItsDottedAddress) {
  EXPECT_EQ((Api::EndPoint{{10, 0, 0, 7}, 9000}).DottedAddress(), "10.0.0.7");
  EXPECT_EQ((Api::EndPoint{{10, 0, 0}, 9000}).DottedAddress(), "");
}

TEST(RealTimeDecoder, HelloKeepsTheReceivedStatus) {
  IO::ByteStringReader reader(FromHex("01 00  02 00 00 00 00 00 00 00  F7 01"));
  auto response = Multi::MultiProtocolDecoder().DecodeResponse(reader).GetOrElse(nullptr);
  ASSERT_NE(dynamic_cast<Multi::HelloResponse*>(response.get()), nullptr);
  EXPECT_EQ(response->ResultStatus(), 503);
}

TEST(RealTimeRecords, RelativeAndAbsolutePositionSizes) {
  Multi::RelativeUserPosition relative;
  relative.ExParam.resize(10);
  Multi::UserPosition absolute;
  absolute.ExParam.resize(10);
  EXPECT_EQ(relative.ToByteString().Length(), 28u);
  EXPECT_EQ(absolute.ToByteString().Length(), 34u);
}

TEST(ClientDecoder, EchoResponseKeepsItsBytesOnFailureAndUnknownIdsGiveNone) {
  ZuqgNetworkClient::Protocol::ClientProtocolDecoder decoder;
  IO::ByteStringReader denied(FromHex("00 40  01 00 00 00 00 00 00 00  09 00  82 AA BB"));
  auto response = decoder.DecodeResponse(denied).GetOrElse(nullptr);
  auto* echo = dynamic_cast<ZuqgNetworkClient::Protocol::EchoResponse*>(response.get());
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(echo->ResultStatus(), ZuqgNetworkClient::Protocol::ResultStatus::Denied);
  EXPECT_EQ(echo->Bs, (std::vector<std::uint8_t>{0xAA, 0xBB}));

  IO::ByteStringReader unknown(FromHex("03 40  01 00 00 00 00 00 00 00  00 00"));
  EXPECT_TRUE(decoder.DecodeResponse(unknown).IsEmpty());
}

TEST(ClientMessages, LongNameIsCutTo100AndFieldsCanBeSet) {
  auto request = ZuqgNetworkClient::Protocol::SampleRpc2Request::Make(
      1, ZuqgNetworkClient::Protocol::String100(std::string(120, 'n')),
      ZuqgNetworkClient::Protocol::String10("ten"), ZuqgNetworkClient::Protocol::SampleType{});
  request->SampleType.Key = 42;
  IO::ByteStringReader reader(request->ToByteString());
  auto decoded =
      ZuqgNetworkClient::Protocol::ClientProtocolDecoder().DecodeRequest(reader).GetOrElse(nullptr);
  auto* got = dynamic_cast<ZuqgNetworkClient::Protocol::SampleRpc2Request*>(decoded.get());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Name.Str(), std::string(100, 'n'));
  EXPECT_EQ(got->SampleString10.Str(), "ten");
  EXPECT_EQ(got->SampleType.Key, 42);
}

}  // namespace
}  // namespace Zuqg::Protocol
