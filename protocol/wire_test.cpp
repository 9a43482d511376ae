// The field codecs beyond the vectors: bounds, cut texts, bad input and the errors' wording.

#include "protocol/wire.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/api/records.h"
#include "protocol/login/login.h"
#include "protocol/multi/multi.h"
#include "protocol/testing.h"

namespace Zuqg::Protocol {
namespace {

using Testing::FromHex;
using Testing::ToHex;

// Of the two 16-byte arrays, the first is handed over with 15 bytes. Make accepts it and the
// failure comes only from ToByteString, which is why the message is built outside the try block.
TEST(FixedArray, TooShortFailsThatMessageAloneNamingClassAndField) {
  const std::vector<std::uint8_t> key(16, 0x11);
  auto bad = Login::LoginWithServerTimeRequest::Make(1, std::vector<std::uint8_t>(15), key, 1,
                                                     Login::String2("JP"), Login::String2("ja"));
  try {
    bad->ToByteString();
    FAIL() << "a 15-byte GUID must not encode";
  } catch (const EncodeError& e) {
    EXPECT_EQ(e.Reason(), "Array size too short");
    EXPECT_EQ(e.Path(), "Zuqg.Protocol.Login.LoginWithServerTimeRequest.Guid");
    EXPECT_STREQ(e.what(),
                 "Array size too short (Zuqg.Protocol.Login.LoginWithServerTimeRequest.Guid: 15 "
                 "of 16 bytes)");
  }
  // Nothing is left behind: the next message of the same class encodes.
  auto good = Login::LoginWithServerTimeRequest::Make(2, key, key, 1, Login::String2("JP"),
                                                      Login::String2("ja"));
  // The 50 bytes are 2 of command id, 8 of timestamp, 32 for the two arrays, 2 for the number and
  // 3 for each text, one of length and two of letters.
  EXPECT_EQ(good->ToByteString().Length(), 50u);
}

// The error path runs through the record inside the message: ApiEndPoint, then its Address, which
// got three bytes. The helpers called directly show both sides of the size rule: 3 bytes for a
// size of 4 throw, while 3 bytes for a size of 2 are cut to the first two.
TEST(FixedArray, NestedRecordPathAndHelper) {
  auto response = Login::EnterApiResponse::Make(0, 0, Api::EndPoint{{10, 0, 0}, 1},
                                                std::vector<std::uint8_t>(16));
  try {
    response->ToByteString();
    FAIL();
  } catch (const EncodeError& e) {
    EXPECT_EQ(e.Path(), "Zuqg.Protocol.Login.EnterApiResponse.ApiEndPoint.Address");
  }
  EXPECT_THROW(Api::ByteArrayHelper::Encode(std::vector<std::uint8_t>(3), 4), EncodeError);
  EXPECT_EQ(ToHex(Multi::ByteArrayHelper::Encode(std::vector<std::uint8_t>{1, 2, 3}, 2)), "01 02");
}

// The ten bytes are an eight-byte 5, a lone 80 for an empty field and the flag. The flag comes in
// as 05 and goes out as 01, so a decoded record need not encode to the bytes it was read from.
TEST(Bool, AnyNonZeroByteIsTrueAndWrittenBackAsOne) {
  IO::ByteStringReader reader(FromHex("05 00 00 00 00 00 00 00 80 05"));
  const auto info = Api::FollowingInfo::Read(reader);
  EXPECT_TRUE(info.IsMutuals);
  EXPECT_EQ(ToHex(info.ToByteString()), "05 00 00 00 00 00 00 00 80 01");
}

// The last byte of a count carries the bit 0x80, so a count of zero is the single byte 80.
TEST(List, EmptyListIsOneByteAndRoundTrips) {
  EXPECT_EQ(ToHex(Api::AreaInfoListHelper::Encode({})), "80");
  IO::ByteStringReader reader(FromHex("80"));
  EXPECT_TRUE(Api::AreaInfoListHelper::Decode(reader).empty());
}

TEST(List, CountBeyondTheBytesFailsWithoutAllocatingForIt) {
  // A count of 2^31 - 1 followed by one record: the list grows only by what is really read.
  IO::ByteStringReader huge(FromHex("3F 7F 7F 7F 8F  01 00 00 00 02 00 00 00 03 00 00 00  09"));
  try {
    Api::AreaInfoListHelper::Decode(huge);
    FAIL();
  } catch (const DecodeError& e) {
    EXPECT_EQ(e.Path(), "[1].AreaId");
    // The offset is where the failing field starts: 5 bytes of count plus one record of 12 make
    // 17. The single byte 09 left there is too little for the second record's AreaId.
    EXPECT_EQ(e.Offset(), 17u);
  }
  // A byte list is checked against the remaining bytes before anything is allocated.
  IO::ByteStringReader bytes(FromHex("3F 7F 7F 7F 8F  01 02"));
  EXPECT_THROW(Api::ByteListHelper::Decode(bytes), DecodeError);
}

// The first byte of a count holds six value bits and the sign bit 0x40, each later one seven. In
// 01 00 00 00 A0 the last byte adds 0x20 shifted by 27, which is 2^32, and the low 32 bits leave
// 1. C0 has the sign bit set.
TEST(List, OnlyTheLow32BitsOfTheCountCountAndNegativeIsEmpty) {
  // 2^32 + 1 elements announced: read as 1.
  IO::ByteStringReader reader(FromHex("01 00 00 00 A0  07 00 00 00 00 00 00 00"));
  EXPECT_EQ(Api::LongListHelper::Decode(reader), (std::vector<std::int64_t>{7}));
  IO::ByteStringReader negative(FromHex("C0"));
  EXPECT_TRUE(Api::LongListHelper::Decode(negative).empty());
}

TEST(LimitedString, ReceivedTextIsCutAndInvalidUtf8Replaced) {
  // 30 units received in a String24: read as the first 24.
  IO::ByteStringReader cut(
      FromHex("9E 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74 75 76 77 78 79 7A 30 "
              "31 32 33"));
  EXPECT_EQ(Wire::Decode<Api::String24>(cut).Str(), "abcdefghijklmnopqrstuvwx");
  IO::ByteStringReader invalid(FromHex("83 61 FF 62"));
  // FF can't occur in UTF-8 and becomes U+FFFD, the bytes EF BF BD. The literal is split because a
  // hex escape takes every hex digit that follows, so the b would become part of \xBD.
  EXPECT_EQ(Wire::Decode<Api::String24>(invalid).Str(),
            "a\xEF\xBF\xBD"
            "b");
  IO::ByteStringReader empty(FromHex("80"));
  // A received empty text is a present, empty string, not an absent one.
  EXPECT_EQ(Wire::Decode<Api::String24>(empty).Str(), std::optional<std::string>(""));
}

TEST(Decode, ShortBodyNamesClassFieldAndOffsetAndTrailingBytesAreIgnored) {
  Login::LoginProtocolDecoder decoder;
  IO::ByteStringReader cut(
      FromHex("05 00  01 00 00 00 00 00 00 00  00 00  01 00 00 00 00 00 00 00  02 00"));
  try {
    decoder.DecodeResponse(cut);
    FAIL();
  } catch (const DecodeError& e) {
    EXPECT_EQ(e.Path(), "Zuqg.Protocol.Login.LoginWithServerTimeResponse.ServerTime");
    // The header takes 12 bytes (command id 2, timestamp 8, result status 2) and the first field
    // 8, so ServerTime starts at 20, where two bytes are left.
    EXPECT_EQ(e.Offset(), 20u);
  }
  IO::ByteStringReader header(FromHex("05 00  01 00 00 00"));
  try {
    decoder.DecodeResponse(header);
    FAIL();
  } catch (const DecodeError& e) {
    // The command id is read first, so an error inside the header can already name the class.
    EXPECT_EQ(e.Path(), "Zuqg.Protocol.Login.LoginWithServerTimeResponse.Timestamp");
  }
  IO::ByteStringReader longer(
      FromHex("01 00  01 00 00 00 00 00 00 00  00 00  05 00 00 00 00 00 00 00  EE EE"));
  auto response = decoder.DecodeResponse(longer).GetOrElse(nullptr);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(dynamic_cast<Login::LoginResponse&>(*response).Uid, 5);
}

// The texts are compared whole, so a field value that slipped into one of them would fail the
// test. The byte arrays stand for values that must not reach a log.
TEST(Describe, ShowsTheHeaderNeverTheFields) {
  const std::vector<std::uint8_t> secret(16, 0xAB);
  auto request = Login::LoginWithServerTimeRequest::Make(3, secret, secret, 1, Login::String2("JP"),
                                                         Login::String2("ja"));
  EXPECT_EQ(Describe(*request),
            "Zuqg.Protocol.Login.LoginWithServerTimeRequest{cmdid:5, timestamp:3}");
  EXPECT_EQ(request->ToString(), Describe(*request));
  EXPECT_EQ(request->ToJValue()->ToJsonString(), R"({"timestamp":3,"cmdid":5})");
  auto response = Login::EnterApiResponse::Make(4, 0, Api::EndPoint{{1, 2, 3, 4}, 5}, secret);
  EXPECT_EQ(Describe(*response),
            "Zuqg.Protocol.Login.EnterApiResponse{cmdid:4, timestamp:4, resultStatus:0}");
}

}  // namespace
}  // namespace Zuqg::Protocol
