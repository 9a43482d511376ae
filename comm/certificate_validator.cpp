/*
 * Decides in several separate ways whether a TLS server's certificate chain, leaf first, is
 * acceptable. One check verifies each certificate with the key of the next, then searches the
 * trusted set for a CA whose name and key fit the last one. VerifyServerPath instead fills an
 * OpenSSL store with the anchors on every call and lets the verifier apply time, purpose and
 * server name too. The others compare a digest of the leaf with fixed texts or consult the
 * system's CA certificates. The signature and path checks drain or clear OpenSSL's per-thread
 * error queue after a failure, which keeps old errors out of later messages.
 */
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

// Only basic constraints with cA TRUE make a CA (X509_check_ca gives 1); its other non-zero
// answers (a certificate-signing key usage alone, a version 1 self-signed certificate, a Netscape
// certificate type) do not.
bool IsCa(X509* certificate) {
  return X509_check_ca(certificate) == 1;
}

// One deleter for three OpenSSL types, chosen by overload. sk_X509_free releases the stack but not
// its elements, whose references stay with the chain.
struct OpenSslFree {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
  void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
  void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }  // borrowed certificates
};
using StorePtr = std::unique_ptr<X509_STORE, OpenSslFree>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, OpenSslFree>;
using CertificateStackPtr = std::unique_ptr<STACK_OF(X509), OpenSslFree>;

// OpenSSL counts a certificate as expired from its notAfter second on; RFC 5280 counts that
// second as still valid.
int ValidAtItsLastSecond(int ok, X509_STORE_CTX* context) {
  if (ok || X509_STORE_CTX_get_error(context) != X509_V_ERR_CERT_HAS_EXPIRED) return ok;
  const X509* certificate = X509_STORE_CTX_get_current_cert(context);
  const std::time_t at = X509_VERIFY_PARAM_get_time(X509_STORE_CTX_get0_param(context));
  // The time compared is the one VerifyServerPath set. With notAfter at 12:00:00, a check at
  // 12:00:00 is let through and one at 12:00:01 stays refused.
  if (certificate == nullptr || ASN1_TIME_cmp_time_t(X509_get0_notAfter(certificate), at) != 0) {
    return ok;
  }
  // Returning 1 lets the verification go on but does not reset the recorded error.
  X509_STORE_CTX_set_error(context, X509_V_OK);
  return 1;
}

}  // namespace

unsigned HostCheckFlags(const X509* leaf) {
  const bool altNames = X509_get_ext_by_NID(leaf, NID_subject_alt_name, -1) >= 0;
  // Without NEVER_CHECK_SUBJECT, OpenSSL falls back to the common name when the alternative names
  // hold no DNS entry, for example only an IP address.
  return X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS |
         (altNames ? X509_CHECK_FLAG_NEVER_CHECK_SUBJECT : 0u);
}

bool IsIpAddressText(const std::string& name) {
  ASN1_OCTET_STRING* address = a2i_IPADDRESS(name.c_str());
  ASN1_OCTET_STRING_free(address);
  // A name that is no address is an ordinary answer here, so an error it queued must not turn up
  // in a later message.
  ERR_clear_error();
  return address != nullptr;
}

std::optional<PathRefusal> VerifyServerPath(const CertificateChain& chain,
                                            const CertificateSet& anchors,
                                            const std::string& serverName, std::time_t at) {
  auto refusal = [](int error, std::string reason) {
    // The reason is built by the caller before this runs, so clearing the queue loses none of its
    // text.
    ERR_clear_error();
    return PathRefusal{error, "the path check refused " + std::move(reason)};
  };
  if (chain.empty() || !chain.front()) {
    return refusal(X509_V_ERR_UNSPECIFIED, "an empty chain");
  }
  // Declared before the context, which only borrows the store and the stack and so has to be
  // destroyed first.
  StorePtr store(X509_STORE_new());
  CertificateStackPtr untrusted(sk_X509_new_null());
  StoreContextPtr context(X509_STORE_CTX_new());
  // Once false, ready short-circuits the calls below, so none of them gets a null store or stack.
  bool ready = store && untrusted && context;
  for (const Certificate& anchor : anchors.Snapshot()) {
    ready = ready && X509_STORE_add_cert(store.get(), anchor.get()) == 1;
  }
  // The stack borrows the chain's certificates.
  for (std::size_t i = 1; i < chain.size(); ++i) {
    ready = ready && sk_X509_push(untrusted.get(), chain[i].get()) > 0;
  }
  if (!ready) return refusal(X509_V_ERR_OUT_OF_MEM, "the chain: " + TakeOpenSslErrors());

  X509* leaf = chain.front().get();
  if (X509_STORE_CTX_init(context.get(), store.get(), leaf, untrusted.get()) != 1) {
    return refusal(X509_V_ERR_UNSPECIFIED, "the chain: " + TakeOpenSslErrors());
  }
  // The settings from here on come after X509_STORE_CTX_init, which would reset them.
  X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
  X509_STORE_CTX_set_verify_cb(context.get(), &ValidAtItsLastSecond);
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  // PARTIAL_CHAIN lets the path end at an anchor that is not self-signed, such as a stored
  // intermediate.
  X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_X509_STRICT | X509_V_FLAG_PARTIAL_CHAIN);
  X509_VERIFY_PARAM_set_time(param, at);
  X509_VERIFY_PARAM_set_auth_level(param, 2);
  bool named = false;
  if (IsIpAddressText(serverName)) {
    named = X509_VERIFY_PARAM_set1_ip_asc(param, serverName.c_str()) == 1;
  } else {
    X509_VERIFY_PARAM_set_hostflags(param, HostCheckFlags(leaf));
    // An empty name would make X509_VERIFY_PARAM_set1_host succeed and switch the name check off,
    // so it is refused here.
    named = !serverName.empty() &&
            X509_VERIFY_PARAM_set1_host(param, serverName.data(), serverName.size()) == 1;
  }
  if (!named) return refusal(X509_V_ERR_HOSTNAME_MISMATCH, "the server name " + serverName);

  if (X509_verify_cert(context.get()) == 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  const int error = X509_STORE_CTX_get_error(context.get());
  const X509* failed = X509_STORE_CTX_get_current_cert(context.get());
  return refusal(error, "certificate " +
                            std::to_string(X509_STORE_CTX_get_error_depth(context.get())) + " (" +
                            (failed ? Subject(failed) : std::string("none")) +
                            "): " + X509_verify_cert_error_string(error));
}

ChainCertificateValidator::ChainCertificateValidator()
    : ChainCertificateValidator(CertStore::Certificates()) {}

ChainCertificateValidator::ChainCertificateValidator(const CertificateSet& trusted)
    : trusted_(trusted) {}

bool ChainCertificateValidator::Validate(const CertificateChain& chain) {
  if (chain.empty() || std::any_of(chain.begin(), chain.end(), [](auto& c) { return !c; })) {
    Logger::Error("Certificate chain is empty");
    return false;
  }
  // For three certificates this checks 0 against 1 and 1 against 2; number 2 is left for the
  // trusted set. A single certificate skips the loop.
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
    // A matching name only selects a candidate; the signature decides. If the server also sent its
    // self-signed root, the last certificate names itself as issuer, and the stored copy of that
    // root is what matches.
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
  // High digit first: a byte 0xA3 becomes "A3", and the 20 bytes of a SHA-1 digest become 40
  // digits.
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
  StorePtr store(X509_STORE_new());
  X509_STORE_load_file(store.get(), X509_get_default_cert_file());
  X509_STORE_set_default_paths(store.get());
  ERR_clear_error();
  // Certificates in the default directory are looked up during verification, so this number does
  // not include them.
  Logger::Info("Root :{0}", sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())));

  StoreContextPtr context(X509_STORE_CTX_new());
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
