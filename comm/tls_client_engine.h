#pragma once

// The TLS client of one connection over OpenSSL with memory buffers: received record bytes go
// in, record bytes to send and decrypted application bytes come out. It does no I/O of its own
// and takes no lock; its owner (the TLS adapter) serialises every call.

#include <openssl/ssl.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "comm/certificate_validator.h"

namespace Zuq::Comm {

// A fatal failure of the TLS stream (a rejected server, a bad record, an alert from the peer).
class TlsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The wall-clock time (seconds since 1970-01-01 UTC) at which certificates are checked; an
// empty one is the system's clock.
using WallClock = std::function<std::time_t()>;

class TlsClientEngine {
 public:
  // What one call produced: whether the handshake completed during it and the application bytes
  // decrypted by it (only ever after the handshake completed).
  struct Progress {
    bool handshakeCompleted = false;
    std::vector<std::uint8_t> plaintext;
  };

  // `serverName` is the DNS name or IP address text the connection is for; an empty name
  // accepts no server. The validator checks the chain the server sends; OpenSSL's verifier
  // checks it again against the validator's trust anchors.
  TlsClientEngine(std::string serverName, std::shared_ptr<CertificateValidator> validator,
                  WallClock clock = {});
  ~TlsClientEngine();
  TlsClientEngine(const TlsClientEngine&) = delete;
  TlsClientEngine& operator=(const TlsClientEngine&) = delete;

  // Prepares the ClientHello (then waiting in the output).
  void Start();
  // Takes record bytes from the server. Raises TlsError on a fatal failure.
  Progress Input(std::span<const std::uint8_t> records);
  // Takes application bytes to send; before the handshake completes they are held and sent
  // once it does. Raises TlsError on a fatal failure.
  void Write(std::span<const std::uint8_t> plaintext);
  // Record bytes waiting to be sent (empties the output).
  std::vector<std::uint8_t> TakeOutput();

  bool IsHandshakeComplete() const { return handshakeComplete_; }
  // Whether the peer ended the TLS stream (close_notify); later input is ignored.
  bool IsClosedByPeer() const { return closedByPeer_; }
  const std::string& ServerName() const { return serverName_; }

 private:
  friend struct TlsEngineAccess;

  bool Authenticate(X509_STORE_CTX* context);
  [[noreturn]] void Fail(int sslResult);
  void ReadPlaintext(std::vector<std::uint8_t>& out);
  void WriteHeld();

  std::string serverName_;
  std::shared_ptr<CertificateValidator> validator_;
  WallClock clock_;
  SSL* ssl_ = nullptr;
  BIO* input_ = nullptr;   // owned by ssl_
  BIO* output_ = nullptr;  // owned by ssl_
  bool handshakeComplete_ = false;
  bool closedByPeer_ = false;
  std::vector<std::uint8_t> held_;
  std::string rejection_;  // why the server was rejected, for the error text
};

}  // namespace Zuq::Comm
