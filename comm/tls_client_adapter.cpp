#include "comm/tls_client_adapter.h"

#include "comm/logger.h"
#include "comm/matcher.h"

namespace Zuq::Comm {

namespace {

std::span<const std::uint8_t> View(const std::vector<std::uint8_t>& bytes) {
  return bytes;
}

}  // namespace

const Msg& TlsClientAdapter::Box(TlsMessage value) {
  static const Msg success = ToMsg(TlsMessage::Success);
  static const Msg failure = ToMsg(TlsMessage::Failure);
  return value == TlsMessage::Success ? success : failure;
}

std::shared_ptr<TlsClientAdapter> TlsClientAdapter::Create() {
  return std::shared_ptr<TlsClientAdapter>(new TlsClientAdapter());
}

TlsClientAdapter::TlsClientAdapter() : _validator(std::make_shared<ChainCertificateValidator>()) {}

ActorRefPtr TlsClientAdapter::Handler() const {
  std::lock_guard lock(_mutex);
  return _handler;
}

void TlsClientAdapter::SetHandler(ActorRefPtr handler) {
  std::lock_guard lock(_mutex);
  _handler = std::move(handler);
}

ActorRefPtr TlsClientAdapter::Socket() const {
  std::lock_guard lock(_mutex);
  return _socket.lock();
}

void TlsClientAdapter::SetSocket(const ActorRefPtr& socket) {
  std::lock_guard lock(_mutex);
  _socket = socket;
}

std::shared_ptr<CertificateValidator> TlsClientAdapter::Validator() const {
  std::lock_guard lock(_mutex);
  return _validator;
}

void TlsClientAdapter::SetValidator(std::shared_ptr<CertificateValidator> validator) {
  if (!validator) throw std::invalid_argument("TlsClientAdapter: a validator is required");
  std::lock_guard lock(_mutex);
  _validator = std::move(validator);
}

std::string TlsClientAdapter::ServerName() const {
  std::lock_guard lock(_mutex);
  return _serverName;
}

void TlsClientAdapter::SetServerName(std::string serverName) {
  std::lock_guard lock(_mutex);
  _serverName = std::move(serverName);
}

void TlsClientAdapter::Tell(ActorRefPtr sender, Msg message) {
  Receive(sender, message);
}

Matcher TlsClientAdapter::Receive(const ActorRefPtr&, const Msg& message) {
  std::lock_guard lock(_mutex);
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
          case SocketMessage::Disconnected:
            _tlsClient.reset();
            _early = {};
            _ended = true;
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

void TlsClientAdapter::OnSocketConnected() {
  _ended = false;
  _tlsClient = std::make_unique<TlsClientEngine>(_serverName, _validator);
  _tlsClient->Start();
  if (!_early.IsEmpty()) {
    _tlsClient->Write(View(_early.ToArray()));
    _early = {};
  }
  SendOutput();
}

void TlsClientAdapter::OnRecords(const IO::ByteString& records) {
  if (!_tlsClient) return;
  TlsClientEngine::Progress progress;
  try {
    progress = _tlsClient->Input(View(records.ToArray()));
  } catch (const TlsError&) {
    SendOutput();  // the alert that tells the server why
    throw;         // the socket logs it, reports `Error` and stops
  }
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
  if (!_tlsClient) {
    // Before the socket connected the bytes wait for the engine; after it dropped they go.
    if (!_ended) _early.Add(plaintext);
    return;
  }
  try {
    _tlsClient->Write(View(plaintext.ToArray()));
    SendOutput();
  } catch (const TlsError& e) {
    Logger::Error("TLS write failed: {0}", e.what());
    _stopSocket = true;
  }
}

void TlsClientAdapter::SendOutput() {
  if (!_tlsClient) return;
  std::vector<std::uint8_t> output = _tlsClient->TakeOutput();
  if (output.empty()) return;
  if (ActorRefPtr socket = _socket.lock()) {
    socket->Tell(shared_from_this(), ToMsg(IO::ByteString(std::move(output))));
  }
}

void TlsClientAdapter::TellHandler(const Msg& message) {
  if (_handler) _handler->Tell(shared_from_this(), message);
}

}  // namespace Zuq::Comm
