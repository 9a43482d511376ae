#pragma once

// Certificates made on the fly for tests: small EC keys, a CA, intermediates and leaves with the
// extensions a real public key infrastructure gives them, or with any of them changed.

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/cert_store.h"

namespace Zuq::Comm::Testing {

struct Identity {
  std::shared_ptr<EVP_PKEY> key;
  Certificate certificate;
};

struct CertificateRequest {
  explicit CertificateRequest(std::string name) : commonName(std::move(name)) {}
  CertificateRequest& Ca() { return ca = true, *this; }
  CertificateRequest& Names(std::string altNames) { return subjectAltNames = altNames, *this; }
  CertificateRequest& ClientOnly() { return serverAuth = false, *this; }
  CertificateRequest& Valid(long fromSeconds, long untilSeconds) {
    validFromSeconds = fromSeconds;
    validUntilSeconds = untilSeconds;
    return *this;
  }
  // An extension in OpenSSL's configuration form, in place of the one of that name the request
  // would carry otherwise; an empty value leaves it out. `name` is OpenSSL's name
  // ("basicConstraints", "nameConstraints") or a dotted object identifier, whose value is then
  // raw, such as "critical,DER:05:00".
  CertificateRequest& Extension(std::string name, std::string value) {
    extensions.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  // "P-256" (the default) or another curve name, or "RSA:<bits>".
  CertificateRequest& Key(std::string keyType) { return key = std::move(keyType), *this; }

  std::string commonName;
  bool ca = false;                 // basic constraints CA and certificate-signing key usage
  std::string subjectAltNames;     // OpenSSL form, such as "DNS:localhost,IP:127.0.0.1"
  bool serverAuth = true;          // extended key usage serverAuth on a leaf
  long validFromSeconds = -3600;   // relative to now
  long validUntilSeconds = 86400;  // relative to now
  std::vector<std::pair<std::string, std::string>> extensions;  // in place of the usual ones
  std::string key = "P-256";
};

// Makes a key and a certificate signed by `issuer`, or self-signed when it is null.
Identity Issue(const CertificateRequest& request, const Identity* issuer);

// A copy of the certificate with one byte of its signature changed.
Certificate WithBrokenSignature(const Certificate& certificate);

// The usual test hierarchy: CA -> intermediate -> leaf for "localhost" and 127.0.0.1.
struct TestPki {
  Identity ca;
  Identity intermediate;
  Identity leaf;

  static TestPki Make();
};

}  // namespace Zuq::Comm::Testing
