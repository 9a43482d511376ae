#include "comm/certificate_validator.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <memory>

#include "comm/logger.h"

namespace Zuq::Comm {

namespace {

std::string Subject(const X509* certificate) {
  return NameText(X509_get_subject_name(certificate));
}

// Whether `issuer`'s key made `subject`'s signature; a failure is logged with OpenSSL's reason.
bool SignedBy(X509* subject, X509* issuer, std::size_t index) {
  EVP_PKEY* key = X509_get0_pubkey(issuer);
  if (key != nullptr && X509_verify(subject, key) == 1) return true;
  Logger::Error("Certificate {0} ({1}) is not signed by {2}: {3}", index, Subject(subject),
                Subject(issuer), TakeOpenSslErrors());
  return false;
}

// X509_check_ca is non-zero for a CA certificate (basic constraints CA, a CA key usage, or a
// self-signed version 1 root).
bool IsCa(X509* certificate) {
  return X509_check_ca(certificate) != 0;
}

}  // namespace

ChainCertificateValidator::ChainCertificateValidator()
    : ChainCertificateValidator(CertStore::Certificates()) {}

ChainCertificateValidator::ChainCertificateValidator(const CertificateSet& trusted)
    : trusted_(trusted) {}

bool ChainCertificateValidator::Validate(const CertificateChain& chain) {
  if (chain.empty() || std::any_of(chain.begin(), chain.end(), [](auto& c) { return !c; })) {
    Logger::Error("Certificate chain is empty");
    return false;
  }
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    X509* issuer = chain[i + 1].get();
    if (!IsCa(issuer)) {
      Logger::Error("Certificate {0} ({1}) is not a CA certificate", i + 1, Subject(issuer));
      return false;
    }
    if (!SignedBy(chain[i].get(), issuer, i)) return false;
  }

  const std::size_t lastIndex = chain.size() - 1;
  X509* last = chain[lastIndex].get();
  const std::string issuerText = NameText(X509_get_issuer_name(last));
  Logger::Info("last :{0}", lastIndex);

  for (const Certificate& root : trusted_.Snapshot()) {
    if (Subject(root.get()) != issuerText || !IsCa(root.get())) continue;
    EVP_PKEY* key = X509_get0_pubkey(root.get());
    if (key != nullptr && X509_verify(last, key) == 1) {
      Logger::Info("Root certificate found: {0}", issuerText);
      return true;
    }
    ERR_clear_error();  // another stored certificate of that name may hold the key
  }
  Logger::Error("No trusted root certificate signed certificate {0}; its issuer is {1}", lastIndex,
                issuerText);
  return false;
}

ThumbprintCertificateValidator::ThumbprintCertificateValidator(std::vector<std::string> thumbprints)
    : thumprints_(std::move(thumbprints)) {}

std::string ThumbprintCertificateValidator::Thumbprint(const X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha1(), digest, &length) != 1) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

bool ThumbprintCertificateValidator::Validate(const CertificateChain& chain) {
  if (chain.empty() || !chain.front()) return false;
  const std::string thumbprint = Thumbprint(chain.front().get());
  return std::find(thumprints_.begin(), thumprints_.end(), thumbprint) != thumprints_.end();
}

bool DefaultCertificateValidator::Validate(const CertificateChain& chain) {
  if (chain.empty() || !chain.front()) {
    Logger::Error("Certificate chain is empty");
    return false;
  }
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
  X509_STORE_load_file(store.get(), X509_get_default_cert_file());
  X509_STORE_set_default_paths(store.get());
  ERR_clear_error();
  Logger::Info("Root :{0}", sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())));

  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                          X509_STORE_CTX_free);
  if (X509_STORE_CTX_init(context.get(), store.get(), chain.front().get(), nullptr) != 1) {
    Logger::Error("Chain error: {0} {1}", -1, TakeOpenSslErrors());
    return false;
  }
  if (X509_verify_cert(context.get()) == 1) return true;
  int status = X509_STORE_CTX_get_error(context.get());
  Logger::Error("Chain error: {0} {1}", status, X509_verify_cert_error_string(status));
  ERR_clear_error();
  return false;
}

}  // namespace Zuq::Comm
