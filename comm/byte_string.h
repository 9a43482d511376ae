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
  class Arena;

  // One slice: a window of a shared, immutable chunk.
  class PartBytes {
   public:
    // The whole of `bytes`, which the slice takes over.
    explicit PartBytes(std::vector<std::uint8_t> bytes);
    // A window [begin, begin + length) inside `part`, sharing its chunk; begin is relative to
    // the part. Throws OutOfRangeError when the window does not fit inside the part.
    PartBytes(const PartBytes& part, std::size_t begin, std::size_t length);

    std::size_t Length() const { return length_; }
    // Byte n of the window; throws OutOfRangeError unless n < Length().
    std::uint8_t operator[](std::size_t n) const;
    // A copy of the window's bytes.
    std::vector<std::uint8_t> Bytes() const;
    // The window itself, valid as long as any rope or slice holds the chunk.
    std::span<const std::uint8_t> View() const { return {chunk_.get() + begin_, length_}; }

    // An empty slice of no chunk.
    PartBytes() = default;

   private:
    friend class ByteString;
    friend class Arena;
    PartBytes(std::shared_ptr<const std::uint8_t[]> chunk, std::size_t length)
        : chunk_(std::move(chunk)), length_(length) {}

    std::shared_ptr<const std::uint8_t[]> chunk_;
    std::size_t begin_ = 0;
    std::size_t length_ = 0;
  };

  // The empty rope: no slices, length 0.
  ByteString() = default;
  ByteString(const ByteString&) = default;
  ByteString& operator=(const ByteString&) = default;
  // A moved-from rope is the empty rope.
  ByteString(ByteString&& other) noexcept
      : parts_(std::move(other.parts_)), length_(std::exchange(other.length_, 0)) {}
  ByteString& operator=(ByteString&& other) noexcept {
    if (this != &other) {
      parts_ = std::move(other.parts_);
      length_ = std::exchange(other.length_, 0);
    }
    return *this;
  }
  // One slice over `bytes`, taken over without copying.
  explicit ByteString(std::vector<std::uint8_t> bytes);
  // The one slice `part`, shared.
  explicit ByteString(PartBytes part) { AddPart(std::move(part)); }
  // One slice over a single byte.
  explicit ByteString(std::uint8_t b);
  // One slice over the listed bytes: ByteString{0x80, 0xFF, 0xFF}.
  ByteString(std::initializer_list<std::uint8_t> bytes);
  // One slice over a copy of `bytes`.
  static ByteString CopyOf(std::span<const std::uint8_t> bytes);
  static ByteString CopyOf(std::string_view bytes);
  // One slice of `size` bytes that `fill` writes, given them as a std::span<std::uint8_t>: one
  // allocation, no zeroing and no copy.
  template <class Fill>
  static ByteString Written(std::size_t size, Fill&& fill) {
    auto chunk = std::make_shared_for_overwrite<std::uint8_t[]>(size);
    fill(std::span<std::uint8_t>(chunk.get(), size));
    ByteString out;
    out.AddPart(PartBytes(std::move(chunk), size));
    return out;
  }

  std::size_t Length() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }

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
  std::span<const PartBytes> Parts() const { return {parts_.begin(), parts_.size()}; }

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
        : inline_{std::move(other.inline_[0]), std::move(other.inline_[1])},
          heap_(std::move(other.heap_)),
          size_(std::exchange(other.size_, 0)) {
      static_assert(Inline == 2, "the initializer above lists every inline slice");
      other.heap_.clear();
    }
    PartList& operator=(PartList&& other) noexcept {
      if (this != &other) {
        for (std::size_t i = 0; i < Inline; ++i) inline_[i] = std::move(other.inline_[i]);
        heap_ = std::move(other.heap_);
        other.heap_.clear();
        size_ = std::exchange(other.size_, 0);
      }
      return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const PartBytes* begin() const { return size_ > Inline ? heap_.data() : inline_; }
    const PartBytes* end() const { return begin() + size_; }
    const PartBytes& operator[](std::size_t i) const { return begin()[i]; }
    const PartBytes& front() const { return *begin(); }
    void reserve(std::size_t n) {
      if (n > Inline) heap_.reserve(n);
    }
    void push_back(PartBytes part) {
      if (size_ < Inline) {
        inline_[size_++] = std::move(part);
        return;
      }
      if (size_ == Inline) {
        heap_.reserve(2 * Inline);
        for (auto& p : inline_) heap_.push_back(std::exchange(p, PartBytes()));
      }
      heap_.push_back(std::move(part));
      ++size_;
    }

   private:
    static constexpr std::size_t Inline = 2;
    PartBytes inline_[Inline];
    std::vector<PartBytes> heap_;
    std::size_t size_ = 0;
  };

  void AddPart(PartBytes part);

  PartList parts_;
  std::size_t length_ = 0;
};

// Runs of bytes that arrive in pieces, gathered into shared chunks without an allocation per run:
// one owner appends a run's bytes, then takes the run as a one-slice rope over the chunk. A byte
// is written before any rope covers it and never after, so the ropes see a chunk as immutable as
// any other (the owner goes on writing the chunk's free end while other threads read the runs
// taken from it). A run that does not fit in the chunk's free end starts a new chunk; the old one
// lives as long as a rope holds part of it. One owner, one thread at a time.
class ByteString::Arena {
 public:
  // Chunks of `chunkSize` bytes, or of a run's size when that is larger.
  explicit Arena(std::size_t chunkSize) : chunkSize_(chunkSize) {}

  // Begins a run of `size` bytes, to be written whole in the same chunk; a run begun and not
  // taken is dropped.
  void Begin(std::size_t size);
  // Appends `size` bytes to the run, which `fill` writes, given them as a
  // std::span<std::uint8_t>. Throws OutOfRangeError beyond the size the run was begun with.
  template <class Fill>
  void Append(std::size_t size, Fill&& fill) {
    std::span<std::uint8_t> room = Extend(size);
    fill(room);
  }
  // The run so far as a one-slice rope, and a new run may begin.
  ByteString Take();

 private:
  std::span<std::uint8_t> Extend(std::size_t size);

  std::size_t chunkSize_;
  std::shared_ptr<std::uint8_t[]> chunk_;
  std::size_t capacity_ = 0;
  std::size_t runBegin_ = 0;
  std::size_t written_ = 0;
  std::size_t runEnd_ = 0;  // the end the run was begun with
};

}  // namespace Zuq::Comm::IO
