#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comm/errors.h"

namespace Zuq::Comm::IO {

// An immutable rope of byte slices: the one type through which every byte sent to or
// received from a server passes. Appending, concatenating, dropping and slicing share the
// underlying chunks and never copy a byte; chunks are immutable once a rope holds them, so a
// rope can be shared freely between copies (one thread at a time per rope object).
class ByteString {
 public:
  // One slice: a window of a shared, immutable chunk.
  class PartBytes {
   public:
    // The whole of `bytes`, which the slice takes over.
    explicit PartBytes(std::vector<std::uint8_t> bytes);
    // A window [begin, begin + length) inside `part`, sharing its chunk; begin is relative to
    // the part. Throws OutOfRangeError when the window does not fit inside the part.
    PartBytes(const PartBytes& part, std::size_t begin, std::size_t length);

    std::size_t Length() const { return _length; }
    // Byte n of the window; throws OutOfRangeError unless n < Length().
    std::uint8_t operator[](std::size_t n) const;
    // A copy of the window's bytes.
    std::vector<std::uint8_t> Bytes() const;
    // The window itself, valid as long as any rope or slice holds the chunk.
    std::span<const std::uint8_t> View() const { return {_chunk.get() + _begin, _length}; }

    // An empty slice of no chunk.
    PartBytes() = default;

   private:
    friend class ByteString;
    PartBytes(std::shared_ptr<const std::uint8_t[]> chunk, std::size_t length)
        : _chunk(std::move(chunk)), _length(length) {}

    std::shared_ptr<const std::uint8_t[]> _chunk;
    std::size_t _begin = 0;
    std::size_t _length = 0;
  };

  // The empty rope: no slices, length 0.
  ByteString() = default;
  ByteString(const ByteString&) = default;
  ByteString& operator=(const ByteString&) = default;
  // A moved-from rope is the empty rope.
  ByteString(ByteString&& other) noexcept
      : _parts(std::move(other._parts)), _length(std::exchange(other._length, 0)) {}
  ByteString& operator=(ByteString&& other) noexcept {
    if (this != &other) {
      _parts = std::move(other._parts);
      _length = std::exchange(other._length, 0);
    }
    return *this;
  }
  // One slice over `bytes`, taken over without copying.
  explicit ByteString(std::vector<std::uint8_t> bytes);
  // One slice over a single byte.
  explicit ByteString(std::uint8_t b);
  // One slice over the listed bytes: ByteString{0x80, 0xFF, 0xFF}.
  ByteString(std::initializer_list<std::uint8_t> bytes);
  // One slice over a copy of `bytes`.
  static ByteString CopyOf(std::span<const std::uint8_t> bytes);
  static ByteString CopyOf(std::string_view bytes);

  std::size_t Length() const { return _length; }
  bool IsEmpty() const { return _length == 0; }

  // Append a slice over `bytes` (or every slice of `other`, shared) to this rope; returns it.
  ByteString& Add(std::vector<std::uint8_t> bytes);
  ByteString& Add(const ByteString& other);

  // The byte at content index n; throws OutOfRangeError unless n < Length().
  std::uint8_t GetValue(std::size_t n) const;
  std::uint8_t operator[](std::size_t n) const { return GetValue(n); }

  // A copy of the content bytes [begin, end). Throws OutOfRangeError when begin > end or
  // end > Length(); a rope with no slices at all fails even for an empty range, any other
  // rope gives an empty array for it.
  std::vector<std::uint8_t> GetBytes(std::size_t begin, std::size_t end) const;
  // The content [begin, end) as a rope sharing this rope's chunks (checked as GetBytes).
  ByteString Slice(std::size_t begin, std::size_t end) const;
  // A rope without the first n bytes, sharing the chunks; n >= Length() gives an empty rope.
  ByteString Drop(std::size_t n) const;
  // The whole content as one array (empty for a rope with no slices).
  std::vector<std::uint8_t> ToArray() const;
  // "ByteString(1, 2, 3)"; an empty rope gives "ByteString()".
  std::string ToString() const;

  // The slices in content order, for walking the content without copying (checksums, sends).
  std::span<const PartBytes> Parts() const { return {_parts.begin(), _parts.size()}; }

  // Content equality: same length, same byte at every index.
  friend bool operator==(const ByteString& a, const ByteString& b);
  // A new rope: the left operand's slices then the right operand's, shared; neither changes.
  friend ByteString operator+(const ByteString& a, const ByteString& b);
  friend ByteString operator+(ByteString&& a, const ByteString& b);

 private:
  // The slice list. Most ropes hold one or two slices (a received piece, a body and its
  // checksum), so those live inline and copying such a rope allocates nothing.
  class PartList {
   public:
    PartList() = default;
    PartList(const PartList&) = default;
    PartList& operator=(const PartList&) = default;
    // A moved-from list is empty, not a list of emptied slices.
    PartList(PartList&& other) noexcept
        : _inline {std::move(other._inline[0]), std::move(other._inline[1])},
          _heap(std::move(other._heap)),
          _size(std::exchange(other._size, 0)) {
      static_assert(Inline == 2, "the initializer above lists every inline slice");
      other._heap.clear();
    }
    PartList& operator=(PartList&& other) noexcept {
      if (this != &other) {
        for (std::size_t i = 0; i < Inline; ++i) _inline[i] = std::move(other._inline[i]);
        _heap = std::move(other._heap);
        other._heap.clear();
        _size = std::exchange(other._size, 0);
      }
      return *this;
    }

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    const PartBytes* begin() const { return _size > Inline ? _heap.data() : _inline; }
    const PartBytes* end() const { return begin() + _size; }
    const PartBytes& operator[](std::size_t i) const { return begin()[i]; }
    const PartBytes& front() const { return *begin(); }
    void reserve(std::size_t n) {
      if (n > Inline) _heap.reserve(n);
    }
    void push_back(PartBytes part) {
      if (_size < Inline) {
        _inline[_size++] = std::move(part);
        return;
      }
      if (_size == Inline) {
        _heap.reserve(2 * Inline);
        for (auto& p : _inline) _heap.push_back(std::exchange(p, PartBytes()));
      }
      _heap.push_back(std::move(part));
      ++_size;
    }

   private:
    static constexpr std::size_t Inline = 2;
    PartBytes _inline[Inline];
    std::vector<PartBytes> _heap;
    std::size_t _size = 0;
  };

  void AddPart(PartBytes part);

  PartList _parts;
  std::size_t _length = 0;
};

}  // namespace Zuq::Comm::IO
