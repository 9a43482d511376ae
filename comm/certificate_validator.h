#pragma once

// Validators of a TLS server's certificate chain (the chain as the server sent it, its own
// certificate first, then the intermediates). Validators never raise: a failure is false, with an
// Error line naming the reason.

#include <string>
#include <vector>

#include "comm/cert_store.h"

namespace Zuq::Comm {

using CertificateChain = std::vector<Certificate>;

class CertificateValidator {
 public:
  virtual ~CertificateValidator() = default;
  virtual bool Validate(const CertificateChain& chain) = 0;
};

// The validator of every client connection. Each certificate of the chain must be signed by the
// next one, and the last one by a certificate of the trusted set whose subject equals its issuer.
// Every certificate used as an issuer (the sent intermediates and the stored one) must be a CA.
// Validity periods and the host name are the TLS adapter's concern.
class ChainCertificateValidator : public CertificateValidator {
 public:
  // Trusts the process-wide CertStore.
  ChainCertificateValidator();
  // Trusts the given set, which must outlive the validator.
  explicit ChainCertificateValidator(const CertificateSet& trusted);

  bool Validate(const CertificateChain& chain) override;

 private:
  const CertificateSet& trusted_;
};

// Pins server certificates: accepts a chain whose first certificate's SHA-1 thumbprint, as 40
// upper-case hexadecimal digits, equals one of the given texts exactly.
class ThumbprintCertificateValidator : public CertificateValidator {
 public:
  explicit ThumbprintCertificateValidator(std::vector<std::string> thumbprints);

  bool Validate(const CertificateChain& chain) override;

  // The SHA-1 thumbprint of a certificate's DER form, upper-case hexadecimal.
  static std::string Thumbprint(const X509* certificate);

 private:
  const std::vector<std::string> thumprints_;
};

// Asks the operating system's trust store: builds a path for the first certificate alone (the
// server's intermediates are not used) against the system CA certificates.
class DefaultCertificateValidator : public CertificateValidator {
 public:
  bool Validate(const CertificateChain& chain) override;
};

// Accepts every chain. Never chosen by the client or by any setting; it exists for deployments
// that wire it in by hand.
class DummyCertificateValidator : public CertificateValidator {
 public:
  bool Validate(const CertificateChain&) override { return true; }
};

}  // namespace Zuq::Comm
