#include "protocol/responses.h"

#include <cstdio>
#include <stdexcept>

namespace Zuqg::Protocol {

namespace {

std::string_view NameOf(const ::Zuq::Comm::Request& message) {
  const auto* info = dynamic_cast<const MessageInfo*>(&message);
  return info ? info->FullName() : std::string_view{};
}

}  // namespace

bool ResponseExtensions::IsSuccess(const ::Zuq::Comm::Response* response) {
  return response != nullptr && response->ResultStatus() == 0;
}

std::int32_t ResponseExtensions::GetPackageId(const ::Zuq::Comm::Response* response) {
  if (response == nullptr) return 0;
  // The dot ends each prefix, so Zuqg.Protocol.MultiAPI is not the real-time family.
  const std::string_view name = NameOf(*response);
  if (name.starts_with("Zuqg.Protocol.Login.")) return 1;
  if (name.starts_with("Zuqg.Protocol.Api.")) return 2;
  if (name.starts_with("Zuqg.Protocol.Multi.")) return 3;
  if (const auto* generic = dynamic_cast<const Client::GenericResponse*>(response)) {
    return generic->PackageId();
  }
  return 0;
}

std::string ResponseExtensions::ToErrorCode(const ::Zuq::Comm::Response* response) {
  if (response == nullptr) return "0-0000-00000";
  char text[48];
  std::snprintf(text, sizeof text, "%d-%04X-%05u", GetPackageId(response),
                static_cast<unsigned>(static_cast<std::uint16_t>(response->CmdId())),
                static_cast<unsigned>(static_cast<std::uint16_t>(response->ResultStatus())));
  return text;
}

std::shared_ptr<Client::GenericResponse> Client::GenericResponse::Read(
    IO::ByteStringReader& reader) {
  reader.ReadLongLE();
  reader.ReadShortLE();
  throw std::logic_error("GenericResponse is never decoded: not implemented");
}

std::string Describe(const ::Zuq::Comm::Request& message) {
  std::string text(NameOf(message));
  if (text.empty()) text = "Request";
  text += "{cmdid:" + std::to_string(static_cast<std::uint16_t>(message.CmdId()));
  text += ", timestamp:" + std::to_string(message.Timestamp());
  if (const auto* response = dynamic_cast<const ::Zuq::Comm::Response*>(&message)) {
    text += ", resultStatus:" + std::to_string(response->ResultStatus());
  }
  return text + "}";
}

}  // namespace Zuqg::Protocol
