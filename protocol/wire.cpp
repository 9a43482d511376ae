#include "protocol/wire.h"

namespace Zuqg::Protocol {

WireError::WireError(std::string reason, std::string detail)
    : ::Zuq::Comm::GeneralError(reason), reason_(std::move(reason)), detail_(std::move(detail)) {
  Render();
}

void WireError::Within(std::string_view name) {
  if (name.empty()) return;
  if (path_.empty()) {
    path_ = std::string(name);
  } else if (path_.front() == '[') {
    path_ = std::string(name) + path_;
  } else {
    path_ = std::string(name) + "." + path_;
  }
  Render();
}

void WireError::Render() {
  text_ = reason_;
  if (path_.empty() && detail_.empty()) return;
  text_ += " (";
  text_ += path_;
  if (!path_.empty() && !detail_.empty()) text_ += ": ";
  text_ += detail_;
  text_ += ")";
}

DecodeError::DecodeError(std::string reason, std::size_t offset)
    : WireError(std::move(reason), "at byte " + std::to_string(offset)), offset_(offset) {}

namespace Wire {

std::string_view FieldName(std::string_view names, std::size_t i) {
  for (; i > 0; --i) {
    const auto comma = names.find(',');
    if (comma == std::string_view::npos) return {};
    names.remove_prefix(comma + 1);
  }
  names = names.substr(0, names.find(','));
  // Wire::Fixed<16>(Guid) and Wire::As<std::int16_t>(AreaType) name the member in parentheses.
  if (const auto open = names.find('('); open != std::string_view::npos) {
    names.remove_prefix(open + 1);
    names = names.substr(0, names.find(')'));
  }
  while (!names.empty() && names.front() == ' ') names.remove_prefix(1);
  while (!names.empty() && names.back() == ' ') names.remove_suffix(1);
  return names;
}

void RethrowAsDecodeError(const Reader& reader, std::string_view within) {
  try {
    throw;
  } catch (WireError& e) {
    e.Within(within);
    throw;
  } catch (const ::Zuq::Comm::OutOfRangeError& e) {
    DecodeError error(e.what(), reader.Position());
    error.Within(within);
    throw error;
  } catch (const ::Zuq::Comm::GeneralError& e) {
    DecodeError error(e.what(), reader.Position());
    error.Within(within);
    throw error;
  }
}

void WriteFixed(Writer& w, std::span<const std::uint8_t> bytes, std::size_t n) {
  if (bytes.size() < n) {
    throw EncodeError("Array size too short",
                      std::to_string(bytes.size()) + " of " + std::to_string(n) + " bytes");
  }
  w.Append(bytes.first(n));
}

std::int32_t ReadListCount(Reader& r) {
  const auto count = IO::VLong(r).V();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(count));
}

void Codec<std::vector<std::uint8_t>>::Write(Writer& w, const std::vector<std::uint8_t>& v) {
  w.Count(static_cast<std::int64_t>(v.size()));
  w.Append(v);
}

void Codec<std::vector<std::uint8_t>>::Read(Reader& r, std::vector<std::uint8_t>& v) {
  const std::int32_t count = ReadListCount(r);
  // ReadBytes checks the count against the bytes there before it allocates.
  v = count > 0 ? r.ReadBytes(static_cast<std::size_t>(count)) : std::vector<std::uint8_t>{};
}

}  // namespace Wire

IO::ByteString ByteArrayHelper::Encode(std::span<const std::uint8_t> bytes, std::int32_t n) {
  Wire::Writer w;
  Wire::WriteFixed(w, bytes, n < 0 ? 0 : static_cast<std::size_t>(n));
  return std::move(w).Take();
}

std::vector<std::uint8_t> ByteArrayHelper::Decode(IO::ByteStringReader& reader, std::int32_t n) {
  return reader.ReadBytes(n < 0 ? 0 : static_cast<std::size_t>(n));
}

}  // namespace Zuqg::Protocol
