#include "client/session_connection.h"

#include <utility>

#include "comm/object.h"
#include "comm/tls_client_adapter.h"

namespace ZuqgNetworkClient {

Session::Connection::Connection(const std::string& host, int port, bool useSSL, bool useV6,
                                std::shared_ptr<Zuq::Comm::CertificateValidator> validator,
                                std::shared_ptr<Zuq::Comm::Decoder> decoder,
                                Zuq::Comm::ActorRefPtr dispatcher)
    : _host(host), _port(port), _tcp(std::make_shared<Zuq::Comm::TcpHolder>()) {
  _handler = Zuq::Comm::ActorSystem::ActorOf(
      std::make_shared<Zuq::Comm::MessageHandler>(_tcp, std::move(dispatcher), std::move(decoder)));
  _socket = Zuq::Comm::Tcp::Create(_handler.Ref());
  _socket->UseV6 = useV6;
  if (useSSL) {
    // Without a validator of the session's, the adapter checks the chain against the root store.
    auto tls = Zuq::Comm::TlsClientAdapter::Create();
    if (validator) tls->SetValidator(std::move(validator));
    tls->SetServerName(host);
    _socket->SetDelegate(std::move(tls));
  }
  _tcp->V(Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Tcp>>::Some(_socket));
}

Session::Connection::~Connection() {
  _socket->Stop();
  _handler.Stop();
}

void Session::Connection::Start() {
  _socket->Start(_host, _port);
}

void Session::Connection::StopSocket() {
  _socket->Stop();
}

void Session::Connection::DropSocket() {
  _socket->Clear();
  _tcp->V(Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Tcp>>::None);
}

void Session::Connection::TellRequest(const RequestPtr& request,
                                      const Zuq::Comm::ActorRefPtr& sender) {
  _handler->Tell(sender, request);
}

bool Session::Connection::TellBytes(const Zuq::Comm::IO::ByteString& bytes,
                                    const Zuq::Comm::ActorRefPtr& sender) {
  const auto socket = _tcp->V();
  if (socket.IsEmpty() || !socket.Get()) return false;
  socket.Get()->Tell(sender, Zuq::Comm::ToMsg(bytes));
  return true;
}

bool Session::Connection::IsHandler(const Zuq::Comm::ActorRefPtr& sender) const {
  return sender != nullptr && sender == _handler.Ref();
}

}  // namespace ZuqgNetworkClient
