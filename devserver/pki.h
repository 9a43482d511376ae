// Certificates for the development server's TLS roles, made fresh at start-up: a root, an
// intermediate and a leaf for the loopback names. Tests hand the root to the client's certificate
// store (as PEM text, DER bytes or a PEM file).
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>
#include <vector>

#include "devserver/wire.h"

namespace Zuq::DevServer {

struct PkiOptions {
  // Names the leaf is issued for (subject alternative names).
  std::vector<std::string> dns_names{"localhost"};
  std::vector<std::string> ip_addresses{"127.0.0.1", "::1"};
  // Serve only the leaf, without the intermediate, so the chain cannot be built.
  bool leaf_only_chain = false;
  // Issue a leaf whose validity ended yesterday.
  bool expired_leaf = false;
};

class TestPki {
 public:
  explicit TestPki(const PkiOptions& options = {});
  ~TestPki();
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;

  const std::string& root_pem() const { return root_pem_; }
  const Bytes& root_der() const { return root_der_; }
  const std::string& leaf_pem() const { return leaf_pem_; }
  const std::string& intermediate_pem() const { return intermediate_pem_; }

  // Writes the root certificate as PEM to `path`; throws on failure.
  void WriteRootPem(const std::string& path) const;

  // A server context holding the leaf, its key and (unless leaf-only) the intermediate.
  SSL_CTX* server_context() const { return context_.get(); }

 private:
  struct ContextFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
  };
  std::string root_pem_, intermediate_pem_, leaf_pem_;
  Bytes root_der_;
  std::unique_ptr<SSL_CTX, ContextFree> context_;
};

// Server side of one TLS connection over memory buffers, so the event loop moves the bytes.
class TlsStream {
 public:
  explicit TlsStream(SSL_CTX* context);
  ~TlsStream();
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // Takes bytes from the socket. Appends the plaintext they complete to `plain` and any bytes to
  // send back (handshake, alerts, queued writes) to `out`. False when the session failed.
  bool Receive(ByteView cipher, Bytes& plain, Bytes& out);
  // Encrypts `plain` into `out`, or queues it until the handshake has finished.
  void Send(ByteView plain, Bytes& out);
  std::string error() const { return error_; }

 private:
  void Drain(Bytes& out);
  void FlushPending(Bytes& out);

  SSL* ssl_ = nullptr;
  BIO* in_ = nullptr;   // owned by ssl_
  BIO* out_ = nullptr;  // owned by ssl_
  Bytes pending_;
  std::string error_;
};

}  // namespace Zuq::DevServer
