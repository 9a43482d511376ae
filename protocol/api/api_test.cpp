// The API family: the decoder's three ways of reading a reply status, taken from literal id
// lists, and hand-written byte vectors of its messages, decoded back.

#include "protocol/api/api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "protocol/testing.h"

namespace Zuqg::Protocol::Api {
namespace {

using Testing::FromHex;
using Testing::HexBytes;
using Testing::ToHex;

// The first argument fills the high 32 bits and the second the low 32. Numbers travel low byte
// first, so the sub-area leads on the wire: the FieldAreaThreeSubAreaSeven vector below has 07 00
// 00 00 and then 03 00 00 00.
static_assert(FieldAreaId(3, 7) == 0x0000000300000007);
// A negative second argument must stay within the low half. Or-ed in with its sign extended to 64
// bits, -1 would set every bit and lose the 3.
static_assert(FieldAreaId(3, -1) == 0x00000003FFFFFFFF);

// Ids whose failure reply is the header-only error twin.
const std::vector<std::uint16_t> kErrorTwinIds = {
    0x0002, 0x0003, 0x0004, 0x0006, 0x0007, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E,
    0x0103, 0x0104, 0x0105, 0x0108, 0x1001, 0x1002, 0x1003, 0x1007, 0x100A, 0x100B, 0x7008,
    0x7302, 0x7304, 0x7400, 0x7403, 0x7404, 0xA100, 0xB000, 0xB002, 0xD100, 0xD101, 0xE008,
    0xE00B, 0xE201, 0xE202, 0xE203, 0xE204, 0xE205, 0xE206, 0xE207};
// Ids whose one response class carries a body whatever the status.
const std::vector<std::uint16_t> kBodyAlwaysIds = {0x0005, 0x0008, 0x0100, 0x0107, 0x7002, 0x7007,
                                                   0x7009, 0x700D, 0x7402, 0xB001, 0xF000, 0xF001};
// Ids whose one response class is the header alone.
const std::vector<std::uint16_t> kHeaderOnlyIds = {
    0x0001, 0x0090, 0x0101, 0x0102, 0x0106, 0x1000, 0x1004, 0x1005, 0x1006, 0x1008, 0x1009,
    0x100C, 0x100D, 0x7000, 0x7001, 0x7003, 0x7004, 0x7005, 0x7006, 0x700A, 0x700B, 0x700C,
    0x7300, 0x7301, 0x7303, 0x7401, 0xA103, 0xD102, 0xD103, 0xE000, 0xE001, 0xE002, 0xE003,
    0xE004, 0xE005, 0xE006, 0xE007, 0xE009, 0xE00A, 0xE200, 0xE208, 0xE500, 0xE501, 0xE502};
// Responses that answer no request.
const std::vector<std::uint16_t> kPushIds = {0x0100, 0x0107, 0x7002, 0x7007, 0x7009, 0x700D,
                                             0x7402, 0xB001, 0xE208, 0xF000, 0xF001};

// The header of a response with timestamp 7: id, timestamp, status.
IO::ByteString Header(std::uint16_t id, std::int16_t status) {
  // Low byte first in each field: 2 bytes of id, 8 of timestamp, 2 of status, 12 in all.
  // Header(0x7002, 1) gives 02 70, then 07 and seven zeros, then 01 00. No body follows, so a
  // class that reads one runs out of bytes.
  std::vector<std::uint8_t> bytes = {
      static_cast<std::uint8_t>(id),
      static_cast<std::uint8_t>(id >> 8),
      7,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      static_cast<std::uint8_t>(status),
      static_cast<std::uint8_t>(static_cast<std::uint16_t>(status) >> 8)};
  return IO::ByteString(std::move(bytes));
}

// A null message gives an empty name as well, because dynamic_cast of a null pointer is null.
// Comparing the result with a class name then fails the test instead of crashing it.
std::string ClassOf(const std::shared_ptr<::Zuq::Comm::Request>& message) {
  const auto* info = dynamic_cast<const MessageInfo*>(message.get());
  return info ? std::string(info->ClassName()) : "";
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The length test has to come first: the sizes are unsigned, and the subtraction would wrap for
  // a text shorter than the ending. For "GetAreaListErrorResponse" and "ErrorResponse" the
  // comparison starts at 24 - 13 = 11.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Sends every listed id with a failure status and no body, so the outcome shows which way the
// decoder reads that id: the error class, a DecodeError from a missing body, or the ordinary class
// made of the header alone.
TEST(ApiDecoder, StatusOneHeaderFramesFollowTheThreeIdLists) {
  ProtocolDecoder decoder;
  for (auto id : kErrorTwinIds) {
    IO::ByteStringReader reader(Header(id, 1));
    auto response = decoder.DecodeResponse(reader).GetOrElse(nullptr);
    // An empty option has become null by now. ASSERT leaves the whole test, which protects the
    // dereferences below; the EXPECT checks let the loop go on to the next id.
    ASSERT_NE(response, nullptr) << std::hex << id;
    EXPECT_TRUE(EndsWith(ClassOf(response), "ErrorResponse")) << ClassOf(response);
    // Compared as an unsigned 16-bit value so that ids with the top bit set, such as 0xE207, match
    // their literals.
    EXPECT_EQ(static_cast<std::uint16_t>(response->CmdId()), id);
    EXPECT_EQ(response->ResultStatus(), 1);
    EXPECT_EQ(response->Timestamp(), 7);
  }
  for (auto id : kBodyAlwaysIds) {
    IO::ByteStringReader reader(Header(id, 1));
    // The throw is the proof that the body is read despite the failure status. Id 0x0005, for one,
    // needs a 4-byte area id after byte 12 and finds nothing; a decoder that stopped at the header
    // would return a message.
    EXPECT_THROW(decoder.DecodeResponse(reader), DecodeError) << std::hex << id;
  }
  for (auto id : kHeaderOnlyIds) {
    IO::ByteStringReader reader(Header(id, 1));
    auto response = decoder.DecodeResponse(reader).GetOrElse(nullptr);
    ASSERT_NE(response, nullptr) << std::hex << id;
    // "ErrorResponse" also ends in "Response", so this check alone would accept an error class;
    // the next one rules it out.
    EXPECT_TRUE(EndsWith(ClassOf(response), "Response"));
    EXPECT_FALSE(EndsWith(ClassOf(response), "ErrorResponse")) << ClassOf(response);
    EXPECT_EQ(static_cast<std::uint16_t>(response->CmdId()), id);
    EXPECT_EQ(response->ResultStatus(), 1);
    EXPECT_EQ(reader.Position(), 12u);
  }
  // Status 0 keeps the failure path out of the picture, so an empty answer can only come from the
  // id. 0x000F lies just past the last listed id of its group, 0x000E.
  for (std::uint16_t id : {0x0000, 0x2000, 0x000F, 0x4000, 0xFFFF}) {
    IO::ByteStringReader reader(Header(id, 0));
    EXPECT_TRUE(decoder.DecodeResponse(reader).IsEmpty()) << std::hex << id;
    // Two bytes are the id itself: it must be read to be looked up, and the timestamp and status
    // stay in the reader.
    EXPECT_EQ(reader.Position(), 2u) << "nothing is read after an unknown id";
  }
}

TEST(ApiDecoder, TheListsCoverTheTablesExactly) {
  std::set<std::uint16_t> listed;
  for (const auto* list : {&kErrorTwinIds, &kBodyAlwaysIds, &kHeaderOnlyIds}) {
    listed.insert(list->begin(), list->end());
  }
  // The lists hold 41, 12 and 44 ids, which add up to 97. A set of that size therefore also shows
  // that no id stands twice or in two lists.
  ASSERT_EQ(listed.size(), 97u);
  std::set<std::uint16_t> tabled;
  // The template lambda is called with each row's type, so the ids come from the tables and not
  // from a decoder run. A set would hide a repeated id, but CheckTable in api.h already rejects
  // one at compile time.
  Operations::ForEach([&]<class Op>() { tabled.insert(Op::kCmdId); });
  Pushes::ForEach([&]<class Op>() { tabled.insert(Op::kCmdId); });
  EXPECT_EQ(tabled, listed);

  // A push has no request; every other listed id has one.
  ProtocolDecoder decoder;
  for (auto id : listed) {
    const bool push = std::find(kPushIds.begin(), kPushIds.end(), id) != kPushIds.end();
    // A request header has no status, so these 10 bytes are a complete frame for a request without
    // a body.
    IO::ByteStringReader reader(IO::ByteString(
        std::vector<std::uint8_t>{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                                  7, 0, 0, 0, 0, 0, 0, 0}));
    // Either outcome shows that a request class exists for the id. GetAreaList (0x0002) has no
    // body and decodes; EnterLobby (0x0003) wants four more bytes and throws.
    try {
      auto request = decoder.DecodeRequest(reader);
      EXPECT_EQ(request.IsEmpty(), push) << std::hex << id;
    } catch (const DecodeError&) {
      EXPECT_FALSE(push) << "a push id is none, never a read";  // a request with a body
    }
  }
}

// One response frame with the class it must become. The position can be smaller than the frame,
// which is how a case shows that bytes after the header were left alone.
struct FrameCase {
  const char* name;
  const char* hex;
  const char* expectedClass;
  std::size_t position;  // where the reader stops
  // Looks at field values once the class has been compared; nullptr makes it empty, and the test
  // skips it.
  std::function<void(const ::Zuq::Comm::Response&)> check;
};

class DecodesFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(DecodesFrame, IntoItsClass) {
  const auto& c = GetParam();
  IO::ByteStringReader reader(FromHex(c.hex));
  auto response = ProtocolDecoder().DecodeResponse(reader).GetOrElse(nullptr);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(ClassOf(response), c.expectedClass);
  EXPECT_EQ(reader.Position(), c.position);
  if (c.check) c.check(*response);
}

// A cast to a reference throws std::bad_cast when the class is wrong. The class comparison before
// it does not stop the test, so a mismatch ends here as a reported failure and not as a read of
// the wrong object.
template <class T>
const T& As(const ::Zuq::Comm::Response& r) {
  return dynamic_cast<const T&>(r);
}

// Each frame is 12 header bytes and then the body, with the status in bytes 11 and 12. A short
// list or string starts with 0x80 plus its length: 81 announces one element, 82 two, and 80 stands
// for empty.
const FrameCase kFrameCases[] = {
    {"FailedAreaListReadsNoList", "02 00 07 00 00 00 00 00 00 00 01 00  81 01 00 00 00",
     "GetAreaListErrorResponse", 12, nullptr},
    // The status is signed: every status but 0 is a failure, the negative ones too.
    {"StatusMinusOneIsTheTwin",
     "02 00 07 00 00 00 00 00 00 00 FF FF  81 05 00 00 00 0A 00 00 00 32 00 00 00",
     "GetAreaListErrorResponse", 12, [](const auto& r) { EXPECT_EQ(r.ResultStatus(), -1); }},
    {"Status0x8000IsTheTwin",
     "02 00 07 00 00 00 00 00 00 00 00 80  81 05 00 00 00 0A 00 00 00 32 00 00 00",
     "GetAreaListErrorResponse", 12, [](const auto& r) { EXPECT_EQ(r.ResultStatus(), -32768); }},
    {"AreaListWithStatusZeroReadsItsList",
     "02 00 07 00 00 00 00 00 00 00 00 00  81 05 00 00 00 0A 00 00 00 32 00 00 00",
     "GetAreaListResponse", 25,
     [](const auto& r) {
       // 81 announces one entry of three 4-byte numbers: 5, 0x0A = 10 and 0x32 = 50. The reader
       // stops at 12 + 1 + 12 = 25.
       EXPECT_EQ(As<GetAreaListResponse>(r).AreaInfos, (std::vector<AreaInfo>{{5, 10, 50}}));
     }},
    {"ChangeAreaServerReadsAreaIdOnFailure", "05 00 07 00 00 00 00 00 00 00 EB 03  09 00 00 00",
     "ChangeAreaServerResponse", 16,
     [](const auto& r) {
       // EB 03 is 0x03EB = 1003, a failure. This operation has no error class, so the four bytes
       // after the header are still read as the area id.
       EXPECT_EQ(r.ResultStatus(), 1003);
       EXPECT_EQ(As<ChangeAreaServerResponse>(r).AreaId, 9);
     }},
    {"MoveReadsTypeAndAreaOnFailureSignExtendingTheType",
     "08 00 07 00 00 00 00 00 00 00 D1 07  FF FF 04 00 00 00",
     "MoveByChangingAreaServerTypeResponse", 18,
     [](const auto& r) {
       EXPECT_EQ(r.ResultStatus(), 2001);
       // The type takes two bytes on the wire and is signed: FF FF must become -1, not 65535. With
       // the 4-byte area id the reader ends at 12 + 2 + 4 = 18.
       EXPECT_EQ(As<MoveByChangingAreaServerTypeResponse>(r).AreaType,
                 static_cast<AreaTypeEnum>(-1));
       EXPECT_EQ(As<MoveByChangingAreaServerTypeResponse>(r).AreaId, 4);
     }},
    {"HelloHasNoTwin", "01 00 07 00 00 00 00 00 00 00 F5 01", "HelloResponse", 12,
     [](const auto& r) { EXPECT_EQ(r.ResultStatus(), 501); }},
    {"VersionFailureIsTheTwinWhateverFollows",
     "07 00 07 00 00 00 00 00 00 00 E8 03  01 00 00 00 02 00 00 00", "GetVersionErrorResponse", 12,
     [](const auto& r) { EXPECT_EQ(r.ResultStatus(), 1000); }},
    {"VersionReadsSixValuesInOrder",
     "07 00 07 00 00 00 00 00 00 00 00 00  01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"
     "  05 00 00 00 06 00 00 00",
     "GetVersionResponse", 36,
     [](const auto& r) {
       // The body holds the numbers 1 to 6 in four bytes each, so a value names its own place.
       // Checking the first, third and sixth field catches a shifted or swapped order.
       const auto& v = As<GetVersionResponse>(r);
       EXPECT_EQ(v.MasterCdnVersion, 1);
       EXPECT_EQ(v.AndroidRomVersion, 3);
       EXPECT_EQ(v.MacRomVersion, 6);
     }},
    {"ChatPushKeepsItsBodyOnFailure",
     "02 70 07 00 00 00 00 00 00 00 01 00  2A 00 00 00 00 00 00 00 82 68 69 04",
     "ReceiveChatMessageResponse", 24,
     [](const auto& r) {
       // Status 1 does not cut a push short. The body is the 8-byte sender 0x2A = 42, the text 82
       // 68 69 and the type byte 04, which ends at 12 + 8 + 3 + 1 = 24.
       const auto& chat = As<ReceiveChatMessageResponse>(r);
       EXPECT_EQ(chat.From, 42);
       EXPECT_EQ(chat.Message.Str(), "hi");
       EXPECT_EQ(chat.MessageType, 4);
     }},
    {"IdsFrom0x8000AreComparedWhole", "01 E2 07 00 00 00 00 00 00 00 00 00  80",
     "GetGiftTransmissionHistoryResponse", 13, nullptr},
    {"CountUpFailureLeavesTrailingBytes",
     "04 74 07 00 00 00 00 00 00 00 EC 03  01 02 03 04 05 06 07 08 09 0A 0B 0C",
     "CountUpHalonsferErrorResponse", 12, [](const auto& r) { EXPECT_EQ(r.ResultStatus(), 1004); }},
    {"IsFollowedByteTwoReadsTrue",
     "0B 10 07 00 00 00 00 00 00 00 00 00  00 00  00 00 00 00 00 00 00 00"
     "  00 00 00 00 00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
     "  04 00 00 00  02",
     "GetProfileCardAndFolloweeResponse", 12 + 37 + 4 + 1,
     [](const auto& r) {
       // The flag byte is 2, not the 1 that encoding writes for true (see RecordAction below), and
       // it must still read as true.
       EXPECT_TRUE(As<GetProfileCardAndFolloweeResponse>(r).IsFollowed);
       EXPECT_EQ(As<GetProfileCardAndFolloweeResponse>(r).BadgesBitMask, 4);
     }},
    {"FailedProfileCardHasNoBody", "0A 10 07 00 00 00 00 00 00 00 EB 03",
     "GetProfileCardErrorResponse", 12, nullptr},
    {"ReservationRefusedAsTakenIsTheTwin", "0C 00 07 00 00 00 00 00 00 00 EA 03 80",
     "ReserveFixedSeatErrorResponse", 12, nullptr},
    {"MasterBotNotFoundIsTheTwin", "00 B0 07 00 00 00 00 00 00 00 D2 07", "BytesToMbErrorResponse",
     12, nullptr},
    {"QuizAnswerNoQuizIsNoTwin", "00 73 07 00 00 00 00 00 00 00 60 09", "SendQuizAnswerResponse",
     12, [](const auto& r) { EXPECT_EQ(r.ResultStatus(), 2400); }},
    {"GroupChatListNotFoundIsTheTwin", "08 70 07 00 00 00 00 00 00 00 EB 03",
     "GetGroupChatListErrorResponse", 12, nullptr},
};

// The case name becomes the end of the test's name, so it has to be unique in the table and made
// of letters, digits or underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Frames, DecodesFrame, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApiDecoder, RequestsOfPushIdsAreNoneAndOthersDecode) {
  ProtocolDecoder decoder;
  IO::ByteStringReader push(FromHex("02 70 07 00 00 00 00 00 00 00"));
  EXPECT_TRUE(decoder.DecodeRequest(push).IsEmpty());
  IO::ByteStringReader somewhere(FromHex("06 00 07 00 00 00 00 00 00 00"));
  auto request = decoder.DecodeRequest(somewhere).GetOrElse(nullptr);
  // A missing request would give an empty class name and fail here. The frame is complete at 10
  // bytes because this request has no body.
  EXPECT_EQ(ClassOf(request), "EnterLobbySomewhereRequest");
}

// Each message encodes to its hand-written bytes; the decoder reads them back to the same class,
// which encodes to the same bytes again.
struct VectorCase {
  const char* name;
  // Builds the message when the test runs, not while the table is initialized. The base type is
  // Request because responses derive from it too, so one table serves both directions.
  std::function<std::shared_ptr<::Zuq::Comm::Request>()> make;
  const char* hex;
};

class Vectors : public ::testing::TestWithParam<VectorCase> {};

TEST_P(Vectors, EncodeToTheBytesAndDecodeBack) {
  const auto& c = GetParam();
  const auto message = c.make();
  const auto bytes = message->ToByteString();
  // This comparison pins the layout. Two fields swapped alike in encoder and decoder would survive
  // the round trip below, but not the hand-written bytes. Passing the expected text through
  // HexBytes and ToHex makes its grouping spaces irrelevant.
  EXPECT_EQ(ToHex(bytes), ToHex(IO::ByteString(HexBytes(c.hex))));

  ProtocolDecoder decoder;
  IO::ByteStringReader reader(bytes);
  std::shared_ptr<::Zuq::Comm::Request> decoded;
  // A request and its reply carry the same id, and only the reply has a status after the
  // timestamp, so the bytes cannot tell which they are. The type of the built message picks the
  // decoding method.
  if (dynamic_cast<const ::Zuq::Comm::Response*>(message.get())) {
    decoded = decoder.DecodeResponse(reader).GetOrElse(nullptr);
  } else {
    decoded = decoder.DecodeRequest(reader).GetOrElse(nullptr);
  }
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(ClassOf(decoded), ClassOf(message));
  // Length is what remains unread; zero means that the decoder consumed the whole frame.
  EXPECT_EQ(reader.Length(), 0u);
  EXPECT_EQ(ToHex(decoded->ToByteString()), ToHex(bytes));
}

// Make takes the timestamp first, responses then take the status, and the message's own fields
// follow in wire order. EnterLobbyRequest::Make(5, 2) is therefore timestamp 5 and area 2.
const VectorCase kVectors[] = {
    {"EnterLobbyRequest", [] { return EnterLobbyRequest::Make(5, 2); },
     "03 00  05 00 00 00 00 00 00 00  02 00 00 00"},
    {"GetAreaListRequestIs10Bytes", [] { return GetAreaListRequest::Make(1); },
     "02 00  01 00 00 00 00 00 00 00"},
    {"AnotherArea1IsWritten6500",
     [] { return MoveByChangingAreaServerTypeRequest::Make(1, AreaTypeEnum::AnotherArea1, 7); },
     "08 00  01 00 00 00 00 00 00 00  65 00  07 00 00 00"},
    {"FieldAreaThreeSubAreaSeven",
     [] { return SendCurrentFieldAreaRequest::Make(1, FieldAreaId(3, 7)); },
     "0C 10  01 00 00 00 00 00 00 00  07 00 00 00 03 00 00 00"},
    {"HelloRequestCarriesTheToken",
     [] { return HelloRequest::Make(1, std::vector<std::uint8_t>(16, 0xAB)); },
     "01 00  01 00 00 00 00 00 00 00  AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB"},
    {"EnterLobbySomewhereResponseReadsAreaIdBeforeTheEndPoint",
     [] {
       // The end point is written as its four address bytes in the given order and then the port
       // in four bytes, low byte first: 9000 = 0x2328 gives 28 23 00 00. The 16 token bytes follow
       // with no length in front.
       return EnterLobbySomewhereResponse::Make(4, 0, 3, EndPoint{{10, 0, 0, 7}, 9000},
                                                std::vector<std::uint8_t>(16, 0x11));
     },
     "06 00  04 00 00 00 00 00 00 00  00 00  03 00 00 00  0A 00 00 07 28 23 00 00"
     "  11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11"},
    {"ReserveFixedSeatRequest", [] { return ReserveFixedSeatRequest::Make(1, 0, 2, 1, 3, 12); },
     "0C 00  01 00 00 00 00 00 00 00  00 00  02 00 00 00  01  03  0C"},
    {"GetMyFixedSeatResponseHasTheListFirst",
     [] {
       // The list entry and the fields after it begin with the same four values and widths (2, 4,
       // 1 and 1 bytes). They differ at the end: an 8-byte mask in the entry, a single byte 0C for
       // seat 12.
       return GetMyFixedSeatResponse::Make(
           2, 0, std::vector<FixedSeatVenueStatus>{{0, 2, 1, 3, 0x5}}, 0, 2, 1, 3, 12);
     },
     "0D 00  02 00 00 00 00 00 00 00  00 00"
     "  81  00 00  02 00 00 00  01  03  05 00 00 00 00 00 00 00"
     "  00 00  02 00 00 00  01  03  0C"},
    {"ClientBytesToOneClient",
     [] {
       // The payload starts with a zero byte to show that its length comes from the prefix 82 and
       // not from a terminator.
       return ClientBytesToOneClientRequest::Make(1, 5, std::vector<std::uint8_t>{0x00, 0xAA});
     },
     "01 01  01 00 00 00 00 00 00 00  05 00 00 00 00 00 00 00  82 00 AA"},
    {"MeetingRoomPushHasThePlaceBeforeTheSender",
     [] {
       return ClientBytesFromMeetingRoomResponse::Make(0, 0, String100("r"), 6,
                                                       std::vector<std::uint8_t>{1});
     },
     "07 01  00 00 00 00 00 00 00 00  00 00  81 72  06 00 00 00 00 00 00 00  81 01"},
    {"LeaveBattleRequestIs10Bytes", [] { return LeaveBattleRequest::Make(1); },
     "02 B0  01 00 00 00 00 00 00 00"},
    {"SendQuizV2Answer", [] { return SendQuizV2AnswerRequest::Make(1, 1, 2, 3); },
     "03 73  01 00 00 00 00 00 00 00  01 00 00 00 00 00 00 00  02 00 00 00  03 00 00 00"},
    {"SendQuizAnswerPutsQNumFirst", [] { return SendQuizAnswerRequest::Make(1, 2, 3); },
     "00 73  01 00 00 00 00 00 00 00  02 00 00 00  03 00 00 00"},
    {"LocalChatWithTypeStamp",
     [] {
       // Eight different bytes in the second argument make any slip in byte order visible. The
       // kind follows as the single byte 04, before the text.
       return LocalChatWithTypeRequest::Make(1, 0x0102030405060708,
                                             static_cast<std::uint8_t>(ChatMessageType::stamp),
                                             String240("abc"));
     },
     "04 70  01 00 00 00 00 00 00 00  08 07 06 05 04 03 02 01  04  83 61 62 63"},
    {"DirectChatPutsToFirst", [] { return DirectChatRequest::Make(1, 9, String240("a")); },
     "01 70  01 00 00 00 00 00 00 00  09 00 00 00 00 00 00 00  81 61"},
    {"DirectChatWithTypePutsToAfterTheKind",
     [] { return DirectChatWithTypeRequest::Make(1, 2, 1, 9, String240("a")); },
     "06 70  01 00 00 00 00 00 00 00  02 00 00 00 00 00 00 00  01"
     "  09 00 00 00 00 00 00 00  81 61"},
    {"TypedChatPushHasTheKindBeforeTheSender",
     [] { return ReceiveChatMessageWithTypeResponse::Make(0, 1, 3, 2, 0, 5, String240("a")); },
     "07 70  00 00 00 00 00 00 00 00  01 00  03  02 00 00 00 00 00 00 00  00"
     "  05 00 00 00 00 00 00 00  81 61"},
    {"ReportOfAGroupChatLineHasChatTypeZero",
     [] {
       return ReportSuspiciousChatRequest::Make(
           1, static_cast<std::int16_t>(ChatTargetType::system), 5, 6, 0, String240("x"));
     },
     "05 10  01 00 00 00 00 00 00 00  00 00  05 00 00 00 00 00 00 00  06 00 00 00 00 00 00 00"
     "  00  81 78"},
    {"RequestMatchingIs11Bytes", [] { return RequestMatchingRequest::Make(1, 3); },
     "00 A1  01 00 00 00 00 00 00 00  03"},
    {"CheckAliveIs10Bytes", [] { return CheckAliveRequest::Make(1); },
     "90 00  01 00 00 00 00 00 00 00"},
    {"StringNotificationPush",
     [] { return StringNotificationResponse::Make(0, 0, 1, String240("m")); },
     "01 F0  00 00 00 00 00 00 00 00  00 00  01 00  81 6D"},
    {"RecordAction",
     [] {
       // The empty string still takes one byte, 80, between the 4-byte action id (0x15 = 21) and
       // the flag. Leaving it out would shift the flag into its place.
       return RecordActionRequest::Make(1, 9, static_cast<std::int32_t>(ActionIdEnum::ChangeWorld),
                                        String300(""), true);
     },
     "04 10  01 00 00 00 00 00 00 00  09 00 00 00 00 00 00 00  15 00 00 00  80  01"},
    {"SearchUsersIs10Bytes", [] { return SearchUsersRequest::Make(1); },
     "02 10  01 00 00 00 00 00 00 00"},
    {"DeleteMyDataIs10Bytes", [] { return DeleteMyDataRequest::Make(1); },
     "0D 10  01 00 00 00 00 00 00 00"},
    {"CountUp", [] { return CountUpHalonsferRequest::Make(7, 1); },
     "04 74  07 00 00 00 00 00 00 00  01 00 00 00"},
    {"CounterPushKeepsLargeTotalAndNegativeLevelOnFailure",
     [] { return HalonsferCountNotificationResponse::Make(0, 3, 0x100000000LL + 5, -2); },
     "02 74  00 00 00 00 00 00 00 00  03 00  05 00 00 00 01 00 00 00  FE FF FF FF"},
    {"JoinPrivateSpaceIs18Bytes", [] { return JoinPrivateSpaceRequest::Make(1, 258); },
     "01 E5  01 00 00 00 00 00 00 00  02 01 00 00 00 00 00 00"},
    {"SendGiftIs29Bytes", [] { return SendGiftRequest::Make(2, 5, 1, -1, 300, 2); },
     "00 E2  02 00 00 00 00 00 00 00  05 00 00 00 00 00 00 00  01  FF FF  2C 01 00 00"
     "  02 00 00 00"},
    {"PickUpWithNoIdsIsTheEmptyList",
     [] { return PickUpUserGiftRequest::Make(1, std::vector<std::int64_t>{}); },
     "04 E2  01 00 00 00 00 00 00 00  80"},
    {"ItemBoxDetailHasThePageBeforeTheItems",
     [] {
       // Lists nest, each with its own count. After the page byte 03, the outer 81 opens one item
       // of three 8-byte numbers, and the inner 81 opens its single gift, where -1 is the two
       // bytes FF FF.
       return GetUserItemBoxDetailResponse::Make(
           1, 0, 3, std::vector<ReceivedGiftItem>{{1, 2, 3, {{4, 5, -1, 6, 7}}}});
     },
     "06 E2  01 00 00 00 00 00 00 00  00 00  03  81"
     "  01 00 00 00 00 00 00 00  02 00 00 00 00 00 00 00  03 00 00 00 00 00 00 00"
     "  81  04 00 00 00 00 00 00 00  05  FF FF  06  07 00 00 00"},
    {"CreateParty", [] { return CreatePartyRequest::Make(3, 4, 1, 2, 0); },
     "00 E0  03 00 00 00 00 00 00 00  04 01 02 00"},
    {"PartyWithoutMembersEndsWithTheEmptyList",
     [] { return GetPartyInformationResponse::Make(1, 0, 1, 2, 0, std::vector<std::int64_t>{}); },
     "08 E0  01 00 00 00 00 00 00 00  00 00  01 02 00  80"},
    {"GetFollowerList", [] { return GetFollowerListRequest::Make(9, 0); },
     "01 D1  09 00 00 00 00 00 00 00  00 00 00 00"},
    {"FolloweeListCarriesTheCountsAfterTheList",
     [] {
       // The two 8-byte totals, 21 = 0x15 and 3, have no fixed offset, since the entries before
       // them vary in length with the name. They can be read only after the whole list.
       return GetFolloweeListResponse::Make(
           1, 0, std::vector<FollowingInfo>{{8, String24("ab"), true}}, 21, 3);
     },
     "00 D1  01 00 00 00 00 00 00 00  00 00  81  08 00 00 00 00 00 00 00  82 61 62  01"
     "  15 00 00 00 00 00 00 00  03 00 00 00 00 00 00 00"},
};

INSTANTIATE_TEST_SUITE_P(Api, Vectors, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApiMessages, ShortTokenFailsToEncodeNamingTheField) {
  // Make accepts the wrong length; the token is checked only when the message is encoded. The
  // HelloRequest vector above shows 16 bytes passing, so 15 is the nearest length that is too
  // short.
  auto hello = HelloRequest::Make(1, std::vector<std::uint8_t>(15));
  try {
    hello->ToByteString();
    FAIL() << "a 15-byte token must not encode";
  } catch (const EncodeError& e) {
    // The exception's contents matter here, hence the try block in place of EXPECT_THROW. The path
    // gives namespace, class and field, which tells the caller which array was wrong.
    EXPECT_EQ(e.Reason(), "Array size too short");
    EXPECT_EQ(e.Path(), "Zuqg.Protocol.Api.HelloRequest.AgentToken");
  }
}

TEST(ApiMessages, ListCountBeyondTheBytesFailsWithoutAllocating) {
  // A count of 2^30 followed by one entry's worth of bytes.
  IO::ByteStringReader reader(FromHex(
      "00 D1 01 00 00 00 00 00 00 00 00 00  00 00 00 00 88  08 00 00 00 00 00 00 00 80 00"));
  // After the count there are only ten bytes: an 8-byte id, 80 for an empty name and 00 for the
  // flag. The decoder has to run out of bytes and report DecodeError; a std::bad_alloc or
  // std::length_error from reserving space for the claimed count would fail this check.
  EXPECT_THROW(ProtocolDecoder().DecodeResponse(reader), DecodeError);
}

}  // namespace
}  // namespace Zuqg::Protocol::Api
