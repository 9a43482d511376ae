#pragma once

// Validators of a TLS server's certificate chain (the chain as the server sent it, its own
// certificate first, then the intermediates). Validators never raise: a failure is false, with an
// Error line naming the reason.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "comm/cert_store.h"

namespace Zuq::Comm {

using CertificateChain = std::vector<Certificate>;

class CertificateValidator {
 public:
  virtual ~CertificateValidator() = default;
  virtual bool Validate(const CertificateChain& chain) = 0;
  // The certificates OpenSSL's path check of a server anchors the chain on, for a validator that
  // vouches for a chain by its roots; none for one that decides otherwise (a pinned thumbprint, the
  // system's own bundle), whose decision stands as it is.
  virtual const CertificateSet* TrustAnchors() const { return nullptr; }
};

// Why OpenSSL's path check refused a chain: its X509_V_ERR_ code and a line naming the
// certificate and the reason.
struct PathRefusal {
  int error;
  std::string reason;
};

// RFC 5280 path validation of a TLS server's chain by OpenSSL's verifier, beside the chain check
// above: the chain as sent (untrusted, leaf first) must lead to a certificate of `anchors` (each
// one a trust anchor, whether self-signed or not) under strict checking, at `at`, for the TLS
// server purpose and for `serverName` (an IP address text or a DNS name; the subject's common name
// counts only for a leaf without subject alternative names), with keys of at least 112 bits of
// strength (RSA and DSA of 2048 bits, ECC of 224). A certificate is still valid at its notAfter
// second. None when the chain passes.
std::optional<PathRefusal> VerifyServerPath(const CertificateChain& chain,
                                            const CertificateSet& anchors,
                                            const std::string& serverName, std::time_t at);

// The X509_check_host flags of the host-name rule for a leaf: a wildcard stands for a whole
// left-most label, and the common name counts only when the leaf has no alternative names.
unsigned HostCheckFlags(const X509* leaf);
// Whether a name is an IPv4 or IPv6 address literal rather than a DNS name.
bool IsIpAddressText(const std::string& name);

// The validator of every client connection. Each certificate of the chain must be signed by the
// next one, and the last one by a certificate of the trusted set whose subject equals its issuer.
// Every certificate used as an issuer (the sent intermediates and the stored one) must be a CA by
// its basic constraints. Validity periods and the host name are the TLS adapter's concern.
class ChainCertificateValidator : public CertificateValidator {
 public:
  // Trusts the process-wide CertStore.
  ChainCertificateValidator();
  // Trusts the given set, which must outlive the validator.
  explicit ChainCertificateValidator(const CertificateSet& trusted);

  bool Validate(const CertificateChain& chain) override;
  const CertificateSet* TrustAnchors() const override { return &trusted_; }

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
