/*
 * Sits between a socket and a handler and puts TLS on the bytes that pass. Records from the socket
 * go into the engine, and the plaintext that comes out is told to the handler; forwarded plaintext
 * goes the other way and leaves as records. The socket's Connected message creates the engine and
 * starts the handshake, and the handler hears Connected only when that has completed. Settings and
 * connection state share one mutex.
 */
#include "comm/tls_client_adapter.h"

#include "comm/logger.h"
#include "comm/matcher.h"

namespace Zuq::Comm {

namespace {

// Borrows the vector's bytes. A temporary passed here lives until the end of the full expression,
// so the view may be used by the enclosing call but not stored.
std::span<const std::uint8_t> View(const std::vector<std::uint8_t>& bytes) {
  return bytes;
}

}  // namespace

const Msg& TlsClientAdapter::Box(TlsMessage value) {
  static const Msg success = ToMsg(TlsMessage::Success);
  static const Msg failure = ToMsg(TlsMessage::Failure);
  return value == TlsMessage::Success ? success : failure;
}

// The adapter has to be owned by a shared_ptr, because it names itself as sender through
// shared_from_this().
std::shared_ptr<TlsClientAdapter> TlsClientAdapter::Create() {
  return std::shared_ptr<TlsClientAdapter>(new TlsClientAdapter());
}

TlsClientAdapter::TlsClientAdapter() : validator_(std::make_shared<ChainCertificateValidator>()) {}

ActorRefPtr TlsClientAdapter::Handler() const {
  std::lock_guard lock(mutex_);
  return handler_;
}

void TlsClientAdapter::SetHandler(ActorRefPtr handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

// The socket is held weakly, so this gives null once the socket is gone or when none was set.
ActorRefPtr TlsClientAdapter::Socket() const {
  std::lock_guard lock(mutex_);
  return socket_.lock();
}

void TlsClientAdapter::SetSocket(const ActorRefPtr& socket) {
  std::lock_guard lock(mutex_);
  socket_ = socket;
}

std::shared_ptr<CertificateValidator> TlsClientAdapter::Validator() const {
  std::lock_guard lock(mutex_);
  return validator_;
}

void TlsClientAdapter::SetValidator(std::shared_ptr<CertificateValidator> validator) {
  if (!validator) throw std::invalid_argument("TlsClientAdapter: a validator is required");
  std::lock_guard lock(mutex_);
  validator_ = std::move(validator);
}

std::string TlsClientAdapter::ServerName() const {
  std::lock_guard lock(mutex_);
  return serverName_;
}

void TlsClientAdapter::SetServerName(std::string serverName) {
  std::lock_guard lock(mutex_);
  serverName_ = std::move(serverName);
}

void TlsClientAdapter::SetClock(WallClock clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

// Handles the message at once on the caller's thread, so a TlsError rethrown by OnRecords reaches
// whoever told it.
void TlsClientAdapter::Tell(ActorRefPtr sender, Msg message) {
  Receive(sender, message);
}

Matcher TlsClientAdapter::Receive(const ActorRefPtr&, const Msg& message) {
  std::lock_guard lock(mutex_);
  return Match(message)
      .Case<IO::ByteString>([&](const IO::ByteString& records) { OnRecords(records); })
      .Case<ForwardedBytes>([&](const ForwardedBytes& forwarded) {
        if (forwarded.Bytes.IsEmpty()) {
          Logger::Error("ForwardedBytes null Bytes");
        } else {
          OnPlaintext(*forwarded.Bytes);
        }
      })
      .Case<SocketMessage>([&](SocketMessage event) {
        switch (event) {
          case SocketMessage::Connected:
            OnSocketConnected();
            return;  // reported once the handshake is complete
          // Besides dropping the engine, this marks the connection as ended, so that plaintext
          // arriving later is discarded instead of being queued for the next connection.
          case SocketMessage::Disconnected:
            tlsClient_.reset();
            early_ = {};
            ended_ = true;
            break;
          default:
            break;
        }
        TellHandler(message);
      })
      .Case<TlsMessage>([&](TlsMessage result) {
        TellHandler(SocketMessages::Box(result == TlsMessage::Success ? SocketMessage::Connected
                                                                      : SocketMessage::Error));
      });
}

// Each connection gets a fresh engine. The handshake is started before the early bytes are
// written, and a single SendOutput then passes on what both steps produced.
void TlsClientAdapter::OnSocketConnected() {
  ended_ = false;
  tlsClient_ = std::make_unique<TlsClientEngine>(serverName_, validator_, clock_);
  tlsClient_->Start();
  if (!early_.IsEmpty()) {
    tlsClient_->Write(View(early_.ToArray()));
    early_ = {};
  }
  SendOutput();
}

void TlsClientAdapter::OnRecords(const IO::ByteString& records) {
  if (!tlsClient_) return;
  TlsClientEngine::Progress progress;
  try {
    progress = tlsClient_->Input(View(records.ToArray()));
  } catch (const TlsError&) {
    SendOutput();  // the alert that tells the server why
    throw;         // the socket logs it, reports `Error` and stops
  }
  // Completion is reported before the plaintext, so the handler hears Connected ahead of the first
  // bytes even when one input brings both. This enters Receive again with mutex_ held, so the
  // mutex has to allow recursive locking.
  if (progress.handshakeCompleted) {
    Logger::Info("TLS Handshake Complete");
    Receive(shared_from_this(), Box(TlsMessage::Success));
  }
  if (!progress.plaintext.empty()) {
    TellHandler(ToMsg(IO::ByteString(std::move(progress.plaintext))));
  }
  SendOutput();
}

void TlsClientAdapter::OnPlaintext(const IO::ByteString& plaintext) {
  if (!tlsClient_) {
    // Before the socket connected the bytes wait for the engine; after it dropped they go.
    if (!ended_) early_.Add(plaintext);
    return;
  }
  // Unlike in OnRecords, a failure is not thrown on to the teller: it is logged and noted in
  // stopSocket_.
  try {
    tlsClient_->Write(View(plaintext.ToArray()));
    SendOutput();
  } catch (const TlsError& e) {
    Logger::Error("TLS write failed: {0}", e.what());
    stopSocket_ = true;
  }
}

void TlsClientAdapter::SendOutput() {
  if (!tlsClient_) return;
  // Output is taken from the engine before the socket is looked up, so it is dropped when the
  // socket no longer exists.
  std::vector<std::uint8_t> output = tlsClient_->TakeOutput();
  if (output.empty()) return;
  if (ActorRefPtr socket = socket_.lock()) {
    socket->Tell(shared_from_this(), ToMsg(IO::ByteString(std::move(output))));
  }
}

void TlsClientAdapter::TellHandler(const Msg& message) {
  if (handler_) handler_->Tell(shared_from_this(), message);
}

}  // namespace Zuq::Comm
