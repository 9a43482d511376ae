#include "comm/tls_client_adapter.h"

#include "comm/logger.h"

namespace Zuq::Comm {

namespace {

class BoxedTlsMessage : public Object {
 public:
  explicit BoxedTlsMessage(TlsMessage value) : Value(value) {}
  std::string ToString() const override {
    return Value == TlsMessage::Success ? "Success" : "Failure";
  }
  const TlsMessage Value;
};

std::span<const std::uint8_t> View(const std::vector<std::uint8_t>& bytes) { return bytes; }

}  // namespace

const Msg& TlsClientAdapter::Box(TlsMessage value) {
  static const Msg success = std::make_shared<BoxedTlsMessage>(TlsMessage::Success);
  static const Msg failure = std::make_shared<BoxedTlsMessage>(TlsMessage::Failure);
  return value == TlsMessage::Success ? success : failure;
}

std::shared_ptr<TlsClientAdapter> TlsClientAdapter::Create() {
  return std::shared_ptr<TlsClientAdapter>(new TlsClientAdapter());
}

TlsClientAdapter::TlsClientAdapter()
    : _validator(std::make_shared<ChainCertificateValidator>()) {}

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

void TlsClientAdapter::Tell(ActorRefPtr sender, Msg message) { Receive(sender, message); }

bool TlsClientAdapter::Receive(const ActorRefPtr&, const Msg& message) {
  std::lock_guard lock(_mutex);
  if (const IO::ByteString* records = AsByteString(message)) {
    OnRecords(*records);
    return true;
  }
  if (auto* forwarded = dynamic_cast<const ForwardedBytes*>(message.get())) {
    if (!forwarded->Bytes) {
      Logger::Error("ForwardedBytes null Bytes");
    } else {
      OnPlaintext(*forwarded->Bytes);
    }
    return true;
  }
  if (auto event = SocketMessages::Unbox(message)) {
    if (*event == SocketMessage::Connected) {
      OnSocketConnected();
    } else {
      if (*event == SocketMessage::Disconnected) {
        _tlsClient.reset();
        _early = {};
      }
      TellHandler(message);
    }
    return true;
  }
  if (auto* result = dynamic_cast<const BoxedTlsMessage*>(message.get())) {
    TellHandler(SocketMessages::Box(result->Value == TlsMessage::Success ? SocketMessage::Connected
                                                                         : SocketMessage::Error));
    return true;
  }
  return false;
}

void TlsClientAdapter::OnSocketConnected() {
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
    TellHandler(MakeByteStringMessage(IO::ByteString(std::move(progress.plaintext))));
  }
  SendOutput();
}

void TlsClientAdapter::OnPlaintext(const IO::ByteString& plaintext) {
  if (!_tlsClient) {
    // Before the socket connected the bytes wait for the engine; after it dropped they go.
    if (Socket()) _early.Add(plaintext);
    return;
  }
  try {
    _tlsClient->Write(View(plaintext.ToArray()));
    SendOutput();
  } catch (const TlsError& e) {
    Logger::Error("TLS write failed: {0}", e.what());
    if (auto tcp = std::dynamic_pointer_cast<Tcp>(Socket())) tcp->Stop();
  }
}

void TlsClientAdapter::SendOutput() {
  if (!_tlsClient) return;
  std::vector<std::uint8_t> output = _tlsClient->TakeOutput();
  if (output.empty()) return;
  if (ActorRefPtr socket = _socket.lock()) {
    socket->Tell(shared_from_this(), MakeByteStringMessage(IO::ByteString(std::move(output))));
  }
}

void TlsClientAdapter::TellHandler(const Msg& message) {
  if (_handler) _handler->Tell(shared_from_this(), message);
}

}  // namespace Zuq::Comm
