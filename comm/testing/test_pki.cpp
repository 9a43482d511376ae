/*
 * Builds keys and X.509 certificates for tests through OpenSSL. Issue does the main work: it makes
 * a key, fills in a certificate, adds the extensions chosen for the request and signs last, with
 * the issuer's key or its own. TestPki::Make chains three such calls, each result signing the
 * next. Steps that go through Check raise std::runtime_error when they fail.
 */
#include "comm/testing/test_pki.h"

#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace Zuq::Comm::Testing {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + TakeOpenSslErrors());
}

void AddExtension(X509* certificate, X509* issuer, const std::string& name,
                  const std::string& value) {
  X509V3_CTX context;
  // The context gives OpenSSL the two certificates from which it works out values such as "hash"
  // and "keyid", so the public key must already be set.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_nconf(nullptr, &context, name.c_str(), value.c_str());
  Check(extension != nullptr, "extension");
  // X509_add_ext stores a copy, so the extension made here is still ours to free.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// "RSA:2048" leaves "2048" after the prefix and gives a 2048-bit key. Other text is taken as a
// curve name; an unknown one gives null, which Issue checks.
EVP_PKEY* MakeKey(const std::string& keyType) {
  if (keyType.starts_with("RSA:")) return EVP_RSA_gen(std::stoul(keyType.substr(4)));
  return EVP_EC_gen(keyType.c_str());
}

// The extensions of the request in the order they are added: the usual ones of a CA or a leaf,
// each replaced by the request's own of that name, then the request's others.
std::vector<std::pair<std::string, std::string>> Extensions(const CertificateRequest& request) {
  // The subject's identifier comes first because the authority's is taken from the issuer's, and
  // in a self-signed certificate that is the one just added.
  std::vector<std::pair<std::string, std::string>> list = {
      {"subjectKeyIdentifier", "hash"},
      {"authorityKeyIdentifier", "keyid"},
  };
  if (request.ca) {
    list.emplace_back("basicConstraints", "critical,CA:TRUE");
    list.emplace_back("keyUsage", "critical,keyCertSign,cRLSign");
  } else {
    list.emplace_back("basicConstraints", "critical,CA:FALSE");
    list.emplace_back("keyUsage", "critical,digitalSignature");
    list.emplace_back("extendedKeyUsage", request.serverAuth ? "serverAuth" : "clientAuth");
  }
  if (!request.subjectAltNames.empty()) {
    list.emplace_back("subjectAltName", request.subjectAltNames);
  }
  for (const auto& [name, value] : request.extensions) {
    auto held =
        std::find_if(list.begin(), list.end(), [&key = name](auto& e) { return e.first == key; });
    // Replacing in place keeps the order, and when a name is given twice the last value wins. An
    // empty value stays in the list and Issue skips it: keyUsage set to "" yields a certificate
    // without that extension.
    if (held != list.end()) {
      held->second = value;
    } else {
      list.emplace_back(name, value);
    }
  }
  return list;
}

}  // namespace

Identity Issue(const CertificateRequest& request, const Identity* issuer) {
  Identity made;
  made.key.reset(MakeKey(request.key), EVP_PKEY_free);
  Check(made.key != nullptr, "key");
  made.certificate = AdoptCertificate(X509_new());
  X509* certificate = made.certificate.get();
  X509_set_version(certificate, X509_VERSION_3);
  // Shared by all calls in the process, so certificates from the same issuer get different serial
  // numbers, even when made on several threads.
  static std::atomic<long> serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
  // Both limits are offsets from now: the defaults of -3600 and 86400 give a certificate that
  // became valid an hour ago and ends in a day.
  X509_gmtime_adj(X509_getm_notBefore(certificate), request.validFromSeconds);
  X509_gmtime_adj(X509_getm_notAfter(certificate), request.validUntilSeconds);
  X509_set_pubkey(certificate, made.key.get());
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Zuq Test"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(request.commonName.c_str()), -1,
                             -1, 0);
  // Without an issuer the certificate stands in for it, which is why its subject name has to be
  // complete before it is copied as the issuer name.
  X509* issuerCertificate = issuer ? issuer->certificate.get() : certificate;
  X509_set_issuer_name(certificate, X509_get_subject_name(issuerCertificate));

  for (const auto& [extension, value] : Extensions(request)) {
    if (!value.empty()) AddExtension(certificate, issuerCertificate, extension, value);
  }
  EVP_PKEY* signer = issuer ? issuer->key.get() : made.key.get();
  // The signature covers all fields and extensions, so nothing may change after this. X509_sign
  // gives the signature's size, or 0 on failure.
  Check(X509_sign(certificate, signer, EVP_sha256()) > 0, "sign");
  return made;
}

Certificate WithBrokenSignature(const Certificate& certificate) {
  std::vector<std::uint8_t> der = CertificateDer(certificate.get());
  // Flipping the lowest bit, 0x4A to 0x4B for instance, keeps the length and structure, so the
  // copy still parses and only verification fails.
  der.back() ^= 0x01;  // the signature bits end the encoding
  return ParseCertificateDer(der);
}

TestPki TestPki::Make() {
  TestPki pki;
  pki.ca = Issue(CertificateRequest("Zuq Test Root CA").Ca(), nullptr);
  pki.intermediate = Issue(CertificateRequest("Zuq Test Intermediate CA").Ca(), &pki.ca);
  pki.leaf =
      Issue(CertificateRequest("localhost").Names("DNS:localhost,IP:127.0.0.1"), &pki.intermediate);
  return pki;
}

}  // namespace Zuq::Comm::Testing
