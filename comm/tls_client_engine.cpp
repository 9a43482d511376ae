#include "comm/tls_client_engine.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "comm/logger.h"

namespace Zuq::Comm {

struct TlsEngineAccess {
  static int Verify(X509_STORE_CTX* context, void*) {
    auto* ssl = static_cast<SSL*>(
        X509_STORE_CTX_get_ex_data(context, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* engine = ssl ? static_cast<TlsClientEngine*>(SSL_get_app_data(ssl)) : nullptr;
    return engine != nullptr && engine->Authenticate(context) ? 1 : 0;
  }
};

namespace {

// A CA certificate (by basic constraints or by a certificate-signing key usage) is never a
// server's own.
bool IsCaCertificate(X509* certificate) {
  const std::uint32_t flags = X509_get_extension_flags(certificate);
  return (flags & EXFLAG_CA) != 0 || ((flags & EXFLAG_KUSAGE) != 0 &&
                                      (X509_get_key_usage(certificate) & KU_KEY_CERT_SIGN) != 0);
}

// One context for every client connection: TLS 1.2 or later, no session resumption, the
// server's chain checked by the engine's own callback (which runs OpenSSL's verifier itself, on
// the trust anchors of the engine's validator), the key-share groups X25519, P-256 and P-384.
// Encrypt-then-MAC and the extended master secret stay on, as OpenSSL offers them by default.
SSL_CTX* ClientContext() {
  static SSL_CTX* const context = [] {
    SSL_CTX* made = SSL_CTX_new(TLS_client_method());
    if (made == nullptr) throw TlsError("Cannot make a TLS context: " + TakeOpenSslErrors());
    SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
    SSL_CTX_set_session_cache_mode(made, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_options(made, SSL_OP_NO_TICKET);
    SSL_CTX_set_verify(made, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(made, &TlsEngineAccess::Verify, nullptr);
    // The key-share groups in the order of their cost here: X25519 first (its key share is the
    // one sent), then P-256, then P-384, whatever order the system's configuration prefers.
    if (SSL_CTX_set1_groups_list(made, "X25519:P-256:P-384") != 1) {
      SSL_CTX_free(made);
      throw TlsError("Cannot set the TLS key-share groups: " + TakeOpenSslErrors());
    }
    return made;
  }();
  return context;
}

}  // namespace

TlsClientEngine::TlsClientEngine(std::string serverName,
                                 std::shared_ptr<CertificateValidator> validator, WallClock clock)
    : serverName_(std::move(serverName)),
      validator_(std::move(validator)),
      clock_(std::move(clock)) {
  if (!validator_) throw std::invalid_argument("TlsClientEngine: a validator is required");
  ssl_ = SSL_new(ClientContext());
  input_ = BIO_new(BIO_s_mem());
  output_ = BIO_new(BIO_s_mem());
  if (ssl_ == nullptr || input_ == nullptr || output_ == nullptr) {
    BIO_free(input_);
    BIO_free(output_);
    SSL_free(ssl_);
    throw TlsError("Cannot make a TLS client: " + TakeOpenSslErrors());
  }
  SSL_set_bio(ssl_, input_, output_);
  SSL_set_app_data(ssl_, this);
  SSL_set_connect_state(ssl_);
  // The server name goes out for DNS names only; RFC 6066 does not allow address literals.
  if (!serverName_.empty() && !IsIpAddressText(serverName_)) {
    SSL_set_tlsext_host_name(ssl_, serverName_.c_str());
  }
}

TlsClientEngine::~TlsClientEngine() {
  SSL_free(ssl_);
}

void TlsClientEngine::Start() {
  int result = SSL_do_handshake(ssl_);
  if (result != 1) {
    int error = SSL_get_error(ssl_, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) Fail(result);
  }
}

TlsClientEngine::Progress TlsClientEngine::Input(std::span<const std::uint8_t> records) {
  Progress progress;
  if (closedByPeer_ || records.empty()) return progress;
  if (BIO_write(input_, records.data(), static_cast<int>(records.size())) !=
      static_cast<int>(records.size())) {
    throw TlsError("Cannot buffer TLS input: " + TakeOpenSslErrors());
  }
  if (!handshakeComplete_) {
    int result = SSL_do_handshake(ssl_);
    if (result != 1) {
      int error = SSL_get_error(ssl_, result);
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return progress;
      Fail(result);
    }
    handshakeComplete_ = true;
    progress.handshakeCompleted = true;
    WriteHeld();
  }
  ReadPlaintext(progress.plaintext);
  return progress;
}

void TlsClientEngine::ReadPlaintext(std::vector<std::uint8_t>& out) {
  std::uint8_t buffer[16384];
  for (;;) {
    std::size_t read = 0;
    int result = SSL_read_ex(ssl_, buffer, sizeof buffer, &read);
    if (result == 1) {
      out.insert(out.end(), buffer, buffer + read);
      continue;
    }
    int error = SSL_get_error(ssl_, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return;
    if (error == SSL_ERROR_ZERO_RETURN) {
      closedByPeer_ = true;
      return;
    }
    Fail(result);
  }
}

void TlsClientEngine::Write(std::span<const std::uint8_t> plaintext) {
  if (plaintext.empty()) return;
  if (!handshakeComplete_) {
    held_.insert(held_.end(), plaintext.begin(), plaintext.end());
    return;
  }
  std::size_t written = 0;
  int result = SSL_write_ex(ssl_, plaintext.data(), plaintext.size(), &written);
  if (result != 1) Fail(result);
}

void TlsClientEngine::WriteHeld() {
  std::vector<std::uint8_t> held;
  held.swap(held_);
  Write(held);
}

std::vector<std::uint8_t> TlsClientEngine::TakeOutput() {
  std::vector<std::uint8_t> out(BIO_ctrl_pending(output_));
  if (!out.empty()) {
    int read = BIO_read(output_, out.data(), static_cast<int>(out.size()));
    out.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  }
  return out;
}

void TlsClientEngine::Fail(int sslResult) {
  int error = SSL_get_error(ssl_, sslResult);
  std::string reason = !rejection_.empty()      ? "Unknown cert: " + rejection_
                       : error == SSL_ERROR_SSL ? TakeOpenSslErrors()
                                                : "TLS failure " + std::to_string(error);
  ERR_clear_error();
  throw TlsError(reason);
}

// Runs inside the handshake when the server's certificates arrive. First the system's own
// checks: the validator checks the chain, then the leaf must be a TLS server certificate (and no
// CA) for the server name and every sent certificate must be within its validity period. Then
// OpenSSL's verifier must accept the same chain too. The first refusal is the one logged.
bool TlsClientEngine::Authenticate(X509_STORE_CTX* context) {
  X509* leaf = X509_STORE_CTX_get0_cert(context);
  STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(context);
  CertificateChain chain;
  if (leaf != nullptr) chain.push_back(ShareCertificate(leaf));
  for (int i = 0; sent != nullptr && i < sk_X509_num(sent); ++i) {
    X509* certificate = sk_X509_value(sent, i);
    if (certificate != leaf) chain.push_back(ShareCertificate(certificate));
  }

  auto reject = [&](int verifyError, std::string reason) {
    rejection_ = std::move(reason);
    Logger::Error("Unknown cert: {0}", rejection_);
    X509_STORE_CTX_set_error(context, verifyError);
    return false;
  };
  auto subject = [](const X509* certificate) {
    return NameText(X509_get_subject_name(certificate));
  };

  if (chain.empty()) return reject(X509_V_ERR_UNSPECIFIED, "the server sent no certificate");
  if (!validator_->Validate(chain)) {
    return reject(X509_V_ERR_CERT_UNTRUSTED, "the chain does not lead to a trusted certificate");
  }
  if (serverName_.empty()) return reject(X509_V_ERR_HOSTNAME_MISMATCH, "no server name to check");
  if (IsCaCertificate(leaf)) {
    return reject(X509_V_ERR_INVALID_NON_CA,
                  "the server's own certificate is a CA certificate: " + subject(leaf));
  }
  bool nameMatches = IsIpAddressText(serverName_)
                         ? X509_check_ip_asc(leaf, serverName_.c_str(), 0) == 1
                         : X509_check_host(leaf, serverName_.data(), serverName_.size(),
                                           HostCheckFlags(leaf), nullptr) == 1;
  if (!nameMatches) {
    return reject(X509_V_ERR_HOSTNAME_MISMATCH,
                  "the certificate is not for " + serverName_ + ": " + subject(leaf));
  }
  if (X509_check_purpose(leaf, X509_PURPOSE_SSL_SERVER, 0) != 1) {
    return reject(X509_V_ERR_INVALID_PURPOSE,
                  "the certificate is not for TLS servers: " + subject(leaf));
  }
  std::time_t now = clock_ ? clock_() : std::time(nullptr);
  for (const Certificate& certificate : chain) {
    // Valid from its notBefore second to its notAfter second, both included.
    bool started = X509_cmp_time(X509_get0_notBefore(certificate.get()), &now) < 0;
    bool ended = ASN1_TIME_cmp_time_t(X509_get0_notAfter(certificate.get()), now) < 0;
    if (!started || ended) {
      int error = ended ? X509_V_ERR_CERT_HAS_EXPIRED : X509_V_ERR_CERT_NOT_YET_VALID;
      return reject(error, std::string(X509_verify_cert_error_string(error)) + ": " +
                               subject(certificate.get()));
    }
  }
  if (const CertificateSet* anchors = validator_->TrustAnchors()) {
    if (auto refused = VerifyServerPath(chain, *anchors, serverName_, now)) {
      return reject(refused->error, std::move(refused->reason));
    }
  }
  ERR_clear_error();
  return true;
}

}  // namespace Zuq::Comm
