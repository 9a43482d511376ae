#include "comm/packet.h"

#include <gtest/gtest.h>

#include <random>

#include "comm/byte_string_reader.h"
#include "comm/decoder.h"
#include "comm/message.h"
#include "comm/vlong.h"

namespace Zuq::Comm::IO {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kWorkedWire = {0xCC, 0x8A, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0xF7, 0xFF, 0x77, 0x00};
const Bytes kWorkedInner(kWorkedWire.begin() + 1, kWorkedWire.end() - 2);
const Bytes kWorkedMessage(kWorkedWire.begin() + 2, kWorkedWire.end() - 4);

struct WorkedRequest : Request {
  WorkedRequest() : Request(5) {}
  std::int16_t CmdId() const override { return 0x0102; }
};

struct WorkedResponse : Response {
  WorkedResponse() : Response(5, 0) {}
  explicit WorkedResponse(ByteStringReader& reader) : Response(reader) {}
  std::int16_t CmdId() const override { return 0x0102; }
};

// Knows one command: 0x0102, header only.
struct WorkedDecoder : Decoder {
  Option<std::shared_ptr<Request>> DecodeRequest(ByteStringReader&) override { return None; }
  Option<std::shared_ptr<Response>> DecodeResponse(ByteStringReader& reader) override {
    if (reader.ReadShortLE() != 0x0102) return None;
    return Option<std::shared_ptr<Response>>(std::make_shared<WorkedResponse>(reader));
  }
};

// The send side's order: message, inner packet, outer packet, bytes.
ByteString Frame(const ByteString& message) {
  return Packet(message, false).Encode(DummyPacketCipher{}).ToByteString();
}

// Feeds `wire` in pieces ending at `cuts` and returns the message bodies in order.
std::vector<ByteString> Reassemble(PacketReader& reader, const ByteString& wire,
                                   const std::vector<std::size_t>& cuts) {
  std::vector<ByteString> messages;
  std::size_t from = 0;
  auto feed = [&](std::size_t to) {
    if (auto packets = reader.Pickup(wire.Slice(from, to))) {
      for (const auto& outer : *packets) {
        auto inner = outer.Decode(DummyPacketCipher{});
        EXPECT_TRUE(inner.NonEmpty());
        if (inner) messages.push_back(inner->Body());
      }
    }
    from = to;
  };
  for (std::size_t cut : cuts) feed(cut);
  feed(wire.Length());
  return messages;
}

TEST(Packet, FramesTheWorkedRequestToTheByte) {
  ByteString message = WorkedRequest().ToByteString();
  EXPECT_EQ(message, ByteString(kWorkedMessage));
  EXPECT_EQ(Packet::CalcCrc(message), static_cast<std::int16_t>(0xFFF7));
  Packet inner(message, false);
  EXPECT_EQ(inner.ToByteString(), ByteString(kWorkedInner));
  // The checksum sums SIGNED bytes: an unsigned sum would give FD77, not 0077.
  EXPECT_EQ(Packet::CalcCrc(kWorkedInner), 0x0077);
  EXPECT_EQ(Frame(message), ByteString(kWorkedWire));
  EXPECT_EQ(Packet(inner.Encode(DummyPacketCipher{})).Encode(DummyPacketCipher{}).ToByteString(),
            ByteString(kWorkedWire));
  EXPECT_EQ(WorkedResponse().ToByteString(), ByteString(kWorkedMessage) + ByteString({0, 0}));
}

TEST(Packet, TheReceiveRoadEndsInADecodedResponse) {
  WorkedResponse sent;
  sent.ResultStatus(7);
  PacketReader reader;
  auto packets = reader.Pickup(Frame(sent.ToByteString()));
  ASSERT_TRUE(packets.NonEmpty());
  auto inner = (*packets)[0].Decode(DummyPacketCipher{});
  ASSERT_TRUE(inner.NonEmpty());
  ByteStringReader body(inner->Body());
  WorkedDecoder decoder;
  auto response = decoder.DecodeResponse(body);
  ASSERT_TRUE(response.NonEmpty());
  EXPECT_EQ((*response)->Timestamp(), 5);
  EXPECT_EQ((*response)->ResultStatus(), 7);
  EXPECT_EQ((*response)->ToJValue()->ToJsonString(),
            R"({"timestamp":5,"cmdid":258,"resultStatus":7})");
  EXPECT_EQ(WorkedRequest().ToJValue()->ToJsonString(), R"({"timestamp":5,"cmdid":258})");
}

TEST(Packet, ChecksumMatchesTheBytewiseRuleAtEveryLength) {
  // The bytewise rule, as written: signed bytes summed in 16 bits, then complemented.
  auto reference = [](const Bytes& bytes) {
    std::uint16_t sum = 0;
    for (std::uint8_t b : bytes)
      sum = static_cast<std::uint16_t>(sum + static_cast<std::int8_t>(b));
    return static_cast<std::int16_t>(~sum);
  };
  std::mt19937 rng(99);
  for (std::size_t size : {0,  1,  7,   8,   9,   15,  16,   17,   31,   32,   33,   48,   63,
                           64, 65, 111, 127, 128, 129, 1023, 1024, 1025, 4999, 5000, 70000}) {
    for (std::uint8_t fill : {0x00, 0x7F, 0x80, 0xFF, 0x5A}) {
      Bytes bytes(size, fill);
      if (fill == 0x5A) {
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
      }
      ASSERT_EQ(Packet::CalcCrc(bytes), reference(bytes)) << size << " of " << int(fill);
      // Split across slices at odd places, the rope gives the same checksum.
      ByteString rope;
      for (std::size_t at = 0; at < size; at += 3 + at % 11) {
        rope.Add(Bytes(bytes.begin() + at, bytes.begin() + std::min(size, at + 3 + at % 11)));
      }
      ASSERT_EQ(Packet::CalcCrc(rope), reference(bytes));
    }
  }
}

TEST(Packet, AnEmptyBodyHasChecksumFFFF) {
  EXPECT_EQ(Packet::CalcCrc(ByteString()), -1);
  EXPECT_EQ(Packet(ByteString(), false).ToByteString(), ByteString({0x80, 0xFF, 0xFF}));
  PacketReader reader;
  auto packets = reader.Pickup(ByteString({0x80, 0xFF, 0xFF}));
  ASSERT_TRUE(packets);
  ASSERT_EQ(packets->size(), 1u);
  EXPECT_EQ((*packets)[0].Length(), 0u);
  EXPECT_FALSE((*packets)[0].Encrypted());
}

TEST(PacketReader, ReassemblesTheWorkedExampleHoweverItIsSplit) {
  ByteString wire(kWorkedWire);
  std::vector<std::vector<std::size_t>> splits = {{}, {1}, {2}, {15}, {7, 8}};
  std::vector<std::size_t> bytewise;
  for (std::size_t i = 1; i < wire.Length(); ++i) bytewise.push_back(i);
  splits.push_back(bytewise);
  for (const auto& cuts : splits) {
    PacketReader reader;
    auto messages = Reassemble(reader, wire, cuts);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ByteString(kWorkedMessage));
  }
}

TEST(PacketReader, WaitsInsideATwoByteLengthField) {
  // A 100-byte message makes a 104-byte inner frame: outer length -104 is 67 81.
  Bytes message(100);
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 7);
  ByteString wire = Frame(ByteString(message));
  ASSERT_EQ(wire.GetBytes(0, 2), (Bytes{0x67, 0x81}));
  PacketReader reader;
  EXPECT_TRUE(reader.Pickup(wire.Slice(0, 1)).IsEmpty());
  auto messages = Reassemble(reader, wire.Drop(1), {});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], ByteString(message));

  // The same frame one byte at a time arrives as one gathered chunk.
  PacketReader trickle;
  Option<std::vector<Packet>> packets;
  for (std::size_t i = 0; i < wire.Length(); ++i) packets = trickle.Pickup(wire.Slice(i, i + 1));
  ASSERT_TRUE(packets.NonEmpty());
  EXPECT_EQ((*packets)[0].Body().Parts().size(), 1u);
  EXPECT_EQ((*packets)[0].Decode(DummyPacketCipher{})->Body(), ByteString(message));
}

TEST(PacketReader, DeliversSeveralFramesInOrderAcrossCalls) {
  ByteString first = Frame(ByteString({1, 2, 3}));
  ByteString second = Frame(ByteString({4, 5}));
  ByteString wire = first + second + first;
  PacketReader reader;
  // The first piece holds one frame and a half; the rest completes two more.
  auto messages = Reassemble(reader, wire, {first.Length() + 3});
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], ByteString({1, 2, 3}));
  EXPECT_EQ(messages[1], ByteString({4, 5}));
  EXPECT_EQ(messages[2], ByteString({1, 2, 3}));
}

// Two worked frames, written out byte by byte, delivered in pieces cut inside the length field,
// the body and between the checksum's two bytes; a frame that lies whole in one piece is handed
// over as a window of that piece, one that spans pieces as one gathered slice.
TEST(PacketReader, SplitDeliveriesOfHandWrittenBytes) {
  const Bytes wire = {0xCC, 0x8A, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0xF7, 0xFF, 0x77, 0x00,  // the worked frame
                      0xCC, 0x8A, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0xF7, 0xFF, 0x77, 0x00};  // again
  struct Case {
    const char* what;
    std::vector<std::size_t> cuts;
    std::vector<bool> inPlace;  // per frame: a window of a received piece
  };
  for (const auto& c : std::vector<Case>{
           {"one piece", {}, {true, true}},
           {"between the frames", {16}, {true, true}},
           {"after the length field", {1, 17}, {true, true}},
           {"inside the body", {5, 20}, {false, false}},
           {"between the checksum bytes", {15, 31}, {true, true}},
           {"first frame spans, second whole", {3, 15}, {false, true}},
       }) {
    SCOPED_TRACE(c.what);
    PacketReader reader;
    std::vector<ByteString> pieces;
    std::vector<Packet> frames;
    std::size_t from = 0;
    std::vector<std::size_t> ends = c.cuts;
    ends.push_back(wire.size());
    for (std::size_t to : ends) {
      pieces.push_back(ByteString(Bytes(wire.begin() + static_cast<std::ptrdiff_t>(from),
                                        wire.begin() + static_cast<std::ptrdiff_t>(to))));
      reader.Pickup(pieces.back(), frames);
      from = to;
    }
    ASSERT_EQ(frames.size(), 2u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_TRUE(frames[i].Encrypted());
      EXPECT_EQ(frames[i].Crc(), 0x0077);
      EXPECT_EQ(frames[i].Body(), ByteString(kWorkedInner));
      ASSERT_EQ(frames[i].Body().Parts().size(), 1u);
      const std::uint8_t* at = frames[i].Body().Parts()[0].View().data();
      bool inAPiece = false;
      for (const auto& piece : pieces) {
        const auto view = piece.Parts()[0].View();
        inAPiece = inAPiece || (at >= view.data() && at < view.data() + view.size());
      }
      EXPECT_EQ(inAPiece, c.inPlace[i]) << "frame " << i;
      auto inner = frames[i].Decode(DummyPacketCipher{});
      ASSERT_TRUE(inner);
      EXPECT_EQ(inner->Body(), ByteString(kWorkedMessage));
    }
  }
}

// A list the caller keeps gets frames appended; on a fault it is left as it was, and the
// frames of that call go with the error. A checksum checked across pieces fails as one checked
// in place.
TEST(PacketReader, AppendsToTheCallersListAndGivesUpThisCallsFramesOnAFault) {
  const ByteString good(kWorkedWire);
  const ByteString bad = ByteString({0x8A}) + ByteString(kWorkedMessage) + ByteString({0x77, 0x00});
  PacketReader reader;
  std::vector<Packet> frames;
  reader.Pickup(good + good.Slice(0, 5), frames);
  ASSERT_EQ(frames.size(), 1u);
  try {
    reader.Pickup(good.Drop(5) + bad.Slice(0, 4), frames);
    reader.Pickup(bad.Drop(4), frames);
    FAIL() << "no error";
  } catch (const PacketStreamError& e) {
    EXPECT_STREQ(e.what(), "Packet CRC unmatched 119 <=> -9");
    EXPECT_TRUE(e.Completed().empty());
  }
  EXPECT_EQ(frames.size(), 2u);

  PacketReader another;
  std::vector<Packet> kept(1, Packet(ByteString({1}), false));
  try {
    another.Pickup(good + bad, kept);
    FAIL() << "no error";
  } catch (const PacketStreamError& e) {
    ASSERT_EQ(e.Completed().size(), 1u);
    EXPECT_EQ(e.Completed()[0].ToByteString(), good);
  }
  EXPECT_EQ(kept.size(), 1u);
}

// Random lists of messages, framed and fed in random pieces (single bytes and cuts inside
// length fields included), come back identical and in order.
TEST(PacketReader, PropertyRandomStreamsComeBackWhole) {
  std::mt19937 rng(4711);
  for (int round = 0; round < 400; ++round) {
    std::vector<ByteString> sent;
    ByteString wire;
    int count = 1 + static_cast<int>(rng() % 12);
    for (int m = 0; m < count; ++m) {
      // Sizes around the one- and two-byte length boundaries, up to near the outer limit.
      static const std::size_t sizes[] = {0, 1, 10, 59, 60, 61, 62, 63, 64, 100, 300, 4000, 4990};
      std::size_t size = rng() % 3 == 0 ? sizes[rng() % std::size(sizes)] : rng() % 200;
      Bytes body(size);
      for (auto& b : body) b = static_cast<std::uint8_t>(rng());
      sent.emplace_back(body);
      wire.Add(Frame(sent.back()));
    }
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < wire.Length();) {
      // Single bytes, small pieces, and pieces of a segment's size that hold whole frames.
      const auto kind = rng() % 5;
      std::size_t step = kind == 0 ? 1 : kind == 1 ? 64 + rng() % 1460 : 1 + rng() % 64;
      at += step;
      if (at < wire.Length()) cuts.push_back(at);
    }
    PacketReader reader;
    ASSERT_EQ(Reassemble(reader, wire, cuts), sent) << "round " << round;
  }
}

std::string ErrorOf(PacketReader& reader, const ByteString& wire) {
  try {
    reader.Pickup(wire);
  } catch (const PacketStreamError& e) {
    return e.what();
  }
  return "no error";
}

TEST(PacketReader, RefusesLengthsAboveTheLimit) {
  struct Case {
    ByteString lengthField;
    std::string error;
  };
  for (const auto& c : std::vector<Case>{
           {ByteString({0x09, 0xCE}), "Invalid Packet Length:Too Long => 5001"},
           {ByteString({0x48, 0xCE}), "Invalid Packet Length:Too Long => 5001"},
           // A length that would overflow when negated or truncated is still too long.
           {VLong(INT64_MIN).ToByteString(),
            "Invalid Packet Length:Too Long => 9223372036854775808"},
           {VLong(INT64_MAX).ToByteString(),
            "Invalid Packet Length:Too Long => 9223372036854775807"},
           {VLong((std::int64_t{1} << 32) + 5).ToByteString(),
            "Invalid Packet Length:Too Long => 4294967301"},
       }) {
    PacketReader reader;
    EXPECT_EQ(ErrorOf(reader, c.lengthField), c.error);
  }
  Bytes body(5000, 0x11);
  PacketReader reader;
  ByteString wire = Packet(ByteString(body), false).ToByteString();
  ASSERT_EQ(wire.GetBytes(0, 2), (Bytes{0x08, 0xCE}));
  auto packets = reader.Pickup(wire);
  ASSERT_TRUE(packets);
  EXPECT_EQ((*packets)[0].Body(), ByteString(body));
}

TEST(PacketReader, ABadChecksumNamesBothValuesAndEndsTheStream) {
  // Received 77 00 for a body whose checksum is FFF7.
  ByteString bad = ByteString({0x8A}) + ByteString(kWorkedMessage) + ByteString({0x77, 0x00});
  PacketReader reader;
  EXPECT_EQ(ErrorOf(reader, bad), "Packet CRC unmatched 119 <=> -9");
  // The stream cannot be resumed: even a good frame now fails the same way.
  EXPECT_EQ(ErrorOf(reader, ByteString(kWorkedWire)), "Packet CRC unmatched 119 <=> -9");
}

TEST(PacketReader, FramesBeforeAFaultAreStillHandedOver) {
  ByteString good = Frame(ByteString({9, 8, 7}));
  ByteString wire = good + good + ByteString({0x09, 0xCE});
  PacketReader reader;
  try {
    reader.Pickup(wire);
    FAIL() << "no error";
  } catch (const PacketStreamError& e) {
    ASSERT_EQ(e.Completed().size(), 2u);
    EXPECT_EQ(e.Completed()[1].ToByteString(), good);
  }
}

TEST(PacketDecode, UnwrapsOnlyWellFormedInnerFrames) {
  DummyPacketCipher cipher;
  // A frame with a non-negative length carries the message directly.
  Packet plain(ByteString({1, 2}), false);
  ASSERT_TRUE(plain.Decode(cipher));
  EXPECT_EQ(plain.Decode(cipher)->Body(), ByteString({1, 2}));

  ByteString inner(kWorkedInner);
  struct Case {
    const char* what;
    ByteString body;
    bool decodes;
  };
  ByteString badCrc = inner.Slice(0, inner.Length() - 1) + ByteString({0x00});
  ByteString byteByByte;
  for (std::uint8_t b : kWorkedInner) byteByByte.Add(Bytes{b});
  for (const auto& c : std::vector<Case>{
           {"worked inner frame", inner, true},
           {"worked inner frame one byte a slice", byteByByte, true},
           {"trailing bytes ignored", inner + ByteString({0xAA}), true},
           {"inner checksum off", badCrc, false},
           {"body short by one", inner.Slice(0, inner.Length() - 1), false},
           {"length field cut", ByteString({0x00}), false},
           {"empty", ByteString(), false},
           {"INT64_MIN inner length", VLong(INT64_MIN).ToByteString() + ByteString({0, 0}), false},
           {"2^32 + 1 does not wrap to 1",
            VLong((std::int64_t{1} << 32) + 1).ToByteString() + ByteString({0x05, 0xFA, 0xFF}),
            false},
       }) {
    auto decoded = Packet(c.body, true).Decode(cipher);
    EXPECT_EQ(decoded.NonEmpty(), c.decodes) << c.what;
  }
  auto decoded = Packet(inner, true).Decode(cipher);
  EXPECT_EQ(decoded->Body(), ByteString(kWorkedMessage));
  EXPECT_FALSE(decoded->Encrypted());
}

}  // namespace
}  // namespace Zuq::Comm::IO
