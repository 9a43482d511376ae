#include "comm/token.h"

#include <string>
#include <vector>

namespace Zuq::Comm::IO {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::shared_ptr<JObject> Token::ToJValue() const {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string hex;
  std::size_t n = token_.Length() < Size ? token_.Length() : Size;
  for (std::uint8_t b : token_.GetBytes(0, n)) {
    hex += Digits[b >> 4];
    hex += Digits[b & 0x0F];
  }
  auto object = std::make_shared<JObject>();
  object->Add("token", std::make_shared<JString>(std::move(hex)));
  return object;
}

Token Token::FromJValue(const JObject& object) {
  auto field = object.FindDirect("token");
  const JString* text =
      field.NonEmpty() && (*field)->Value() ? (*field)->Value()->As<JString>() : nullptr;
  if (!text || text->Value().IsEmpty()) throw GeneralError("token not found");
  const std::string& hex = text->Value().Get();
  if (hex.size() / 2 != Size) throw GeneralError("Invalid token length");
  std::vector<std::uint8_t> bytes(Size);
  for (std::size_t i = 0; i < Size; ++i) {
    int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) throw FormatError("Invalid hexadecimal in token");
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Token(ByteString(std::move(bytes)));
}

}  // namespace Zuq::Comm::IO
