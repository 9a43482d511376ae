#pragma once

// The TLS layer of a connection: the socket's delegate, between the `Tcp` socket actor and the
// connection pump. Record bytes from the socket go into the TLS engine and decrypted bytes go
// to the pump; the pump's plaintext goes into the engine and the resulting records go back to
// the socket. It reports `Connected` to the pump only when the handshake is complete and the
// server passed its checks, so everything above it sees a plain connection.
//
// It has no thread: a `Tell` is handled at once on the caller's thread (the socket's I/O thread
// for input and events, the pump's or the position timer's thread for plaintext), under one
// re-entrant lock per adapter.

#include <memory>
#include <mutex>
#include <string>

#include "comm/certificate_validator.h"
#include "comm/matcher.h"
#include "comm/tcp.h"
#include "comm/tls_client_engine.h"

namespace Zuq::Comm {

enum class TlsMessage : std::int32_t { Success = 0, Failure = 1 };

class TlsClientAdapter : public ISocketDelegate {
 public:
  static std::shared_ptr<TlsClientAdapter> Create();

  ActorRefPtr Handler() const override;
  void SetHandler(ActorRefPtr handler) override;
  ActorRefPtr Socket() const override;
  void SetSocket(const ActorRefPtr& socket) override;

  // The chain check; a `ChainCertificateValidator` over `CertStore` unless replaced before
  // the socket starts. Never empty.
  std::shared_ptr<CertificateValidator> Validator() const;
  void SetValidator(std::shared_ptr<CertificateValidator> validator);
  // The DNS name or address text the connection is for; without it no server is accepted.
  std::string ServerName() const;
  void SetServerName(std::string serverName);
  // The time certificates are checked at; the system's clock unless set before the socket starts.
  void SetClock(WallClock clock);

  using ActorRef::Tell;
  void Tell(ActorRefPtr sender, Msg message) override;
  // Handles one message at once; unmatched for a message it does not handle.
  Matcher Receive(const ActorRefPtr& sender, const Msg& message);

  static const Msg& Box(TlsMessage value);

 private:
  TlsClientAdapter();

  void OnRecords(const IO::ByteString& records);
  void OnPlaintext(const IO::ByteString& plaintext);
  void OnSocketConnected();
  void SendOutput();
  void TellHandler(const Msg& message);

  mutable std::recursive_mutex mutex_;  // every entry into the engine and its read-outs
  ActorRefPtr handler_;
  std::weak_ptr<ActorRef> socket_;
  std::shared_ptr<CertificateValidator> validator_;
  std::string serverName_;
  WallClock clock_;
  std::unique_ptr<TlsClientEngine> tlsClient_;  // from `Connected` to `Disconnected`
  IO::ByteString early_;                        // plaintext told before the socket connected
  bool ended_ = false;                          // the socket has reported `Disconnected`
  bool stopSocket_ = false;  // a write failed: stop the socket once the lock is released
};

}  // namespace Zuq::Comm
