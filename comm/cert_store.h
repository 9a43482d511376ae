#pragma once

// Trusted certificates for the TLS chain check: parsed X.509 objects of the TLS engine (OpenSSL),
// kept with set semantics by content and in the order they were added.

#include <openssl/x509.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zuq::Comm {

// A shared, reference-counted OpenSSL certificate.
using Certificate = std::shared_ptr<X509>;

// Raised when bytes do not hold one certificate.
class CertificateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes ownership of a certificate the caller holds one reference to.
Certificate AdoptCertificate(X509* owned);
// Shares a certificate the caller only borrows (takes a reference of its own).
Certificate ShareCertificate(X509* borrowed);
// Parses exactly one DER certificate; raises CertificateError with OpenSSL's reason otherwise.
Certificate ParseCertificateDer(std::span<const std::uint8_t> der);
// The certificate's DER encoding.
std::vector<std::uint8_t> CertificateDer(const X509* certificate);
// A distinguished name as one line of text (RFC 2253 form).
std::string NameText(const X509_NAME* name);
// Every reason queued in OpenSSL's error queue of this thread, joined by "; ", then cleared.
std::string TakeOpenSslErrors();

// An insertion-ordered set of certificates, equal when their encodings are equal. Safe to read
// on one thread while another adds.
class CertificateSet {
 public:
  // Adds the certificate unless an equal one is held; true when it was added.
  bool Add(Certificate certificate);
  bool Contains(const X509* certificate) const;
  // A copy of the held certificates, in the order they were added.
  std::vector<Certificate> Snapshot() const;
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Certificate> certs_;
};

// The process-wide store of trusted roots and intermediates: created empty on first use, only
// ever grows. The application fills it before a TLS login; the chain validator reads it.
class CertStore {
 public:
  CertStore() = delete;

  // The set itself.
  static CertificateSet& Certificates();
  // Adds the certificate unless an equal one is already there; a null certificate is an error.
  static void Add(Certificate certificate);
  // Adds every certificate of a PEM bundle file (such as the system's CA bundle); raises
  // CertificateError when the file cannot be read or holds no certificate.
  static void Import(const std::filesystem::path& pemBundle);
};

}  // namespace Zuq::Comm
