#pragma once

// The CA certificates the program carries inside itself, loaded into the TLS trust store before
// a TLS login, so certificate checks do not depend on the device's own trust store.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "comm/cert_store.h"

namespace Util {

class CALoader {
 public:
  CALoader() = delete;

  static constexpr std::size_t kCertificateCount = 9;

  // The certificates, each the one-line Base64 text of its DER form: GeoTrust Global CA, RapidSSL
  // SHA256 CA, Equifax Secure Certificate Authority, RapidSSL RSA CA 2018, DigiCert Global Root
  // CA, GeoTrust RSA CA 2018, DigiCert Global Root CA cross-signed by Baltimore CyberTrust Root,
  // DigiCert Global Root G2, GeoTrust TLS RSA CA G1.
  static const std::array<std::string_view, kCertificateCount> certs;

  // Adds every built-in certificate that the store does not hold yet; calling it again adds
  // nothing (and parses nothing). A certificate that fails is logged and the others are still
  // added.
  // (`load` keeps the loader's own lower-case name.)
  // NOLINTNEXTLINE(readability-identifier-naming)
  static void load();
  // The same for the given texts (the built-in ones, for `load`); a failure is logged with the
  // text's index.
  // NOLINTNEXTLINE(readability-identifier-naming)
  static void load(std::span<const std::string_view> texts);

  // Decodes one Base64 DER text into a certificate; raises Zuq::Comm::CertificateError.
  static Zuq::Comm::Certificate Parse(std::string_view base64Der);
};

}  // namespace Util
