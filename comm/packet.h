#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "comm/byte_string.h"
#include "comm/errors.h"
#include "comm/option.h"

namespace Zuq::Comm::IO {

// Turns a frame into its wire body and back. Nothing on the wire is enciphered: the only
// cipher is the identity, and an "encrypted" frame merely carries an inner frame as its body.
class PacketCipher {
 public:
  virtual ~PacketCipher() = default;
  virtual ByteString Encrypt(const ByteString& bytes) const = 0;
  virtual ByteString Decrypt(const ByteString& bytes) const = 0;
};

class DummyPacketCipher final : public PacketCipher {
 public:
  ByteString Encrypt(const ByteString& bytes) const override { return bytes; }
  ByteString Decrypt(const ByteString& bytes) const override { return bytes; }
};

// One frame: VLong(body length, negated when Encrypted), the body, the body's checksum (2
// bytes, little-endian). One message on the wire is framed twice:
//   VLong(-N) [ VLong(L) message[L] crc(message) ] crc(the N inner bytes)
class Packet {
 public:
  // The largest frame length, in body bytes, that the packet reader accepts.
  static constexpr std::int64_t MAX_PACKET_SIZE = 5000;

  // Stores the body and computes its checksum.
  Packet(ByteString body, bool encrypted);

  const ByteString& Body() const { return bytes_; }
  std::size_t Length() const { return bytes_.Length(); }
  bool Encrypted() const { return encrypted_; }
  std::int16_t Crc() const { return crc_; }

  // The complement of the 16-bit sum of the bytes taken as signed 8-bit values; an empty
  // body gives FFFF (-1).
  static std::int16_t CalcCrc(const ByteString& bytes);
  static std::int16_t CalcCrc(std::span<const std::uint8_t> bytes);

  // The frame: length field, body, checksum.
  ByteString ToByteString() const;
  // This packet when already encrypted; otherwise a new encrypted packet whose body is this
  // frame passed through the cipher.
  Packet Encode(const PacketCipher& cipher) const;
  // This packet when not encrypted; otherwise the inner frame of its body, or none when that
  // frame is malformed (bad length, short, or a checksum that does not match).
  Option<Packet> Decode(const PacketCipher& cipher) const;

  friend bool operator==(const Packet& a, const Packet& b) {
    return a.encrypted_ == b.encrypted_ && a.bytes_ == b.bytes_;
  }

 private:
  friend class PacketReader;
  Packet(ByteString body, bool encrypted, std::int16_t crc)
      : bytes_(std::move(body)), encrypted_(encrypted), crc_(crc) {}

  ByteString bytes_;
  bool encrypted_;
  std::int16_t crc_;
  // The whole frame in one buffer, when Encode wrote it so; empty otherwise.
  ByteString wire_;
};

// A broken byte stream: an outer checksum that does not match ("Packet CRC unmatched 119 <=>
// -9": received, then computed) or a length field above MAX_PACKET_SIZE ("Invalid Packet
// Length:Too Long => 5001"). Completed() holds the frames completed before the fault in the
// same Pickup call, in stream order: deliver them, then drop the connection.
class PacketStreamError : public GeneralError {
 public:
  PacketStreamError(const std::string& message, std::vector<Packet> completed)
      : GeneralError(message), completed_(std::move(completed)) {}
  const std::vector<Packet>& Completed() const { return completed_; }

 private:
  std::vector<Packet> completed_;
};

// Reassembles outer frames from a TCP byte stream that arrives in pieces of any size.
// Unconsumed bytes carry over between calls; one reader per connection, one thread at a time.
// A frame that lies whole inside one received slice is handed over as a window of it; one that
// spans pieces is gathered, as it arrives, into a chunk the reader shares out among frames, so
// that every body is one slice. Either way each byte is read once, where it lies, and summed
// on the way.
class PacketReader {
 public:
  // Appends `received` and returns every frame completed so far, in stream order, or none
  // when no frame was completed. Throws PacketStreamError on a bad checksum or an over-long
  // length; the stream cannot be resumed after that, and every later call throws the same
  // error again (with no frames).
  Option<std::vector<Packet>> Pickup(const ByteString& received);
  // The same, appending the completed frames to `completed`, so that a connection can reuse
  // one list from call to call. On a fault `completed` is left as it was and the frames this
  // call completed are the error's.
  void Pickup(const ByteString& received, std::vector<Packet>& completed);

 private:
  enum class Stage { Length, Body, Checksum };
  // The size of the chunks spanning frames are gathered in: a dozen of the longest frames.
  static constexpr std::size_t kGatherChunkBytes = 64 * 1024;

  // Reads the whole of `part`; fails as Pickup, `firstOfCall` being where this call's frames
  // begin in `completed`.
  void Read(const ByteString::PartBytes& part, std::vector<Packet>& completed,
            std::size_t firstOfCall);
  [[noreturn]] void Fail(std::string message, std::vector<Packet>& completed,
                         std::size_t firstOfCall);

  Stage stage_ = Stage::Length;
  // The length field's bytes, then the checksum's, as far as they have arrived.
  std::array<std::uint8_t, 10> field_{};
  std::size_t fieldSize_ = 0;
  std::size_t length_ = 0;
  bool encrypted_ = false;
  // The body: a window of a received slice, or gathered in the arena.
  ByteString body_;
  std::size_t gathered_ = 0;
  std::uint16_t sum_ = 0;  // of the body bytes read so far
  ByteString::Arena arena_{kGatherChunkBytes};
  Option<std::string> failure_;
};

}  // namespace Zuq::Comm::IO
