#include "comm/byte_string.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zuq::Comm::IO {

namespace {

// A chunk that owns a vector: the vector's buffer becomes the slice's storage without a copy.
std::shared_ptr<const std::uint8_t[]> ChunkOf(std::vector<std::uint8_t> bytes) {
  auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return {owner, owner->data()};
}

[[noreturn]] void ThrowRange(const char* what) {
  throw OutOfRangeError(what);
}

}  // namespace

ByteString::PartBytes::PartBytes(std::vector<std::uint8_t> bytes) : length_(bytes.size()) {
  chunk_ = ChunkOf(std::move(bytes));
}

ByteString::PartBytes::PartBytes(const PartBytes& part, std::size_t begin, std::size_t length)
    : chunk_(part.chunk_), begin_(part.begin_ + begin), length_(length) {
  if (begin > part.length_ || length > part.length_ - begin) ThrowRange("slice outside its part");
}

std::uint8_t ByteString::PartBytes::operator[](std::size_t n) const {
  if (n >= length_) ThrowRange("index outside the slice");
  return chunk_[begin_ + n];
}

std::vector<std::uint8_t> ByteString::PartBytes::Bytes() const {
  auto view = View();
  return {view.begin(), view.end()};
}

ByteString::ByteString(std::vector<std::uint8_t> bytes) {
  AddPart(PartBytes(std::move(bytes)));
}

ByteString::ByteString(std::uint8_t b) : ByteString(CopyOf(std::span<const std::uint8_t>(&b, 1))) {}

ByteString::ByteString(std::initializer_list<std::uint8_t> bytes)
    : ByteString(CopyOf(std::span<const std::uint8_t>(bytes.begin(), bytes.size()))) {}

ByteString ByteString::CopyOf(std::span<const std::uint8_t> bytes) {
  // One allocation holds the count, the control block and the bytes.
  auto chunk = std::make_shared_for_overwrite<std::uint8_t[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(chunk.get(), bytes.data(), bytes.size());
  ByteString out;
  out.AddPart(PartBytes(std::move(chunk), bytes.size()));
  return out;
}

ByteString ByteString::CopyOf(std::string_view bytes) {
  return CopyOf(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size()));
}

void ByteString::AddPart(PartBytes part) {
  length_ += part.Length();
  parts_.push_back(std::move(part));
}

ByteString& ByteString::Add(std::vector<std::uint8_t> bytes) {
  AddPart(PartBytes(std::move(bytes)));
  return *this;
}

ByteString& ByteString::Add(const ByteString& other) {
  if (&other == this) {
    PartList copy = other.parts_;
    for (const auto& part : copy) AddPart(part);
    return *this;
  }
  for (const auto& part : other.parts_) AddPart(part);
  return *this;
}

std::uint8_t ByteString::GetValue(std::size_t n) const {
  if (n >= length_) ThrowRange("index outside the byte string");
  for (const auto& part : parts_) {
    if (n < part.Length()) return part.View()[n];
    n -= part.Length();
  }
  ThrowRange("index outside the byte string");
}

std::vector<std::uint8_t> ByteString::GetBytes(std::size_t begin, std::size_t end) const {
  if (begin > end || end > length_ || parts_.empty()) ThrowRange("range outside the byte string");
  std::vector<std::uint8_t> out(end - begin);
  std::size_t written = 0;
  for (const auto& part : parts_) {
    if (written == out.size()) break;
    auto view = part.View();
    if (begin >= view.size()) {
      begin -= view.size();
      continue;
    }
    std::size_t n = std::min(out.size() - written, view.size() - begin);
    std::memcpy(out.data() + written, view.data() + begin, n);
    written += n;
    begin = 0;
  }
  return out;
}

ByteString ByteString::Slice(std::size_t begin, std::size_t end) const {
  if (begin > end || end > length_ || parts_.empty()) ThrowRange("range outside the byte string");
  ByteString out;
  std::size_t count = end - begin;
  for (const auto& part : parts_) {
    if (count == 0) break;
    if (begin >= part.Length()) {
      begin -= part.Length();
      continue;
    }
    std::size_t n = std::min(count, part.Length() - begin);
    out.AddPart(begin == 0 && n == part.Length() ? part : PartBytes(part, begin, n));
    count -= n;
    begin = 0;
  }
  if (out.parts_.empty()) out.AddPart(PartBytes(parts_.front(), 0, 0));
  return out;
}

ByteString ByteString::Drop(std::size_t n) const {
  ByteString out;
  for (const auto& part : parts_) {
    if (n >= part.Length() && n > 0) {
      n -= part.Length();
    } else if (n > 0) {
      out.AddPart(PartBytes(part, n, part.Length() - n));
      n = 0;
    } else {
      out.AddPart(part);
    }
  }
  return out;
}

std::vector<std::uint8_t> ByteString::ToArray() const {
  std::vector<std::uint8_t> out(length_);
  std::size_t written = 0;
  for (const auto& part : parts_) {
    auto view = part.View();
    if (!view.empty()) std::memcpy(out.data() + written, view.data(), view.size());
    written += view.size();
  }
  return out;
}

std::string ByteString::ToString() const {
  std::string out = "ByteString(";
  bool first = true;
  for (const auto& part : parts_) {
    for (std::uint8_t b : part.View()) {
      if (!first) out += ", ";
      out += std::to_string(b);
      first = false;
    }
  }
  out += ')';
  return out;
}

bool operator==(const ByteString& a, const ByteString& b) {
  if (a.length_ != b.length_) return false;
  // Walk both slice lists side by side, comparing the overlapping runs.
  std::size_t ia = 0, ib = 0, oa = 0, ob = 0;
  std::size_t left = a.length_;
  while (left > 0) {
    auto va = a.parts_[ia].View();
    auto vb = b.parts_[ib].View();
    if (oa == va.size()) {
      ++ia, oa = 0;
      continue;
    }
    if (ob == vb.size()) {
      ++ib, ob = 0;
      continue;
    }
    std::size_t n = std::min(va.size() - oa, vb.size() - ob);
    if (std::memcmp(va.data() + oa, vb.data() + ob, n) != 0) return false;
    oa += n, ob += n, left -= n;
  }
  return true;
}

ByteString operator+(const ByteString& a, const ByteString& b) {
  ByteString out;
  out.parts_.reserve(a.parts_.size() + b.parts_.size());
  out.Add(a);
  out.Add(b);
  return out;
}

ByteString operator+(ByteString&& a, const ByteString& b) {
  ByteString out = std::move(a);
  out.Add(b);
  return out;
}

void ByteString::Arena::Begin(std::size_t size) {
  runBegin_ = written_;
  if (!chunk_ || capacity_ - written_ < size) {
    capacity_ = std::max(chunkSize_, size);
    chunk_ = std::make_shared_for_overwrite<std::uint8_t[]>(capacity_);
    runBegin_ = written_ = 0;
  }
  runEnd_ = runBegin_ + size;
}

std::span<std::uint8_t> ByteString::Arena::Extend(std::size_t size) {
  if (size > runEnd_ - written_) ThrowRange("bytes beyond the run's size");
  std::span<std::uint8_t> room(chunk_.get() + written_, size);
  written_ += size;
  return room;
}

ByteString ByteString::Arena::Take() {
  if (!chunk_) Begin(0);
  PartBytes part(chunk_, written_ - runBegin_);
  part.begin_ = runBegin_;
  ByteString run(std::move(part));
  runBegin_ = runEnd_ = written_;
  return run;
}

}  // namespace Zuq::Comm::IO
