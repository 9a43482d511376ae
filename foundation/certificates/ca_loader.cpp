#include "foundation/certificates/ca_loader.h"

#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "comm/base64.h"
#include "comm/cert_store.h"
#include "comm/logger.h"

namespace Util {

namespace {

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
  std::optional<std::vector<std::uint8_t>> bytes = Zuq::Comm::Base64::Decode(text);
  if (!bytes) throw Zuq::Comm::CertificateError("Invalid Base64 text");
  return std::move(*bytes);
}

}  // namespace

Zuq::Comm::Certificate CALoader::Parse(std::string_view base64Der) {
  return Zuq::Comm::ParseCertificateDer(DecodeBase64(base64Der));
}

// The store only ever grows, so once every built-in certificate has been offered to it there is
// nothing left to add: they are parsed once per process, by the first TLS login, not by each.
void CALoader::load() {
  static std::once_flag loaded;
  std::call_once(loaded, [] { load(certs); });
}

void CALoader::load(std::span<const std::string_view> texts) {
  using Zuq::Comm::CertStore;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    try {
      Zuq::Comm::Certificate certificate = Parse(texts[i]);
      if (CertStore::Certificates().Contains(certificate.get())) continue;
      CertStore::Add(std::move(certificate));
    } catch (const std::exception& e) {
      Zuq::Comm::Logger::Error(std::string("証明書の追加に失敗しました: ") + "certificate " +
                               std::to_string(i) + ": " + e.what());
    }
  }
}

}  // namespace Util
