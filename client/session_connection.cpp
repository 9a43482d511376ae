/*
 * Ties one connection attempt's socket to its pump. Each needs the other, so the pump is made
 * first around a holder without a socket, the socket is made with the pump's reference, and the
 * holder is filled last.
 */
#include "client/session_connection.h"

#include <utility>

#include "comm/object.h"
#include "comm/tls_client_adapter.h"

namespace ZuqgNetworkClient {

Session::Connection::Connection(const std::string& host, int port, bool useSsl, bool useV6,
                                std::shared_ptr<Zuq::Comm::CertificateValidator> validator,
                                std::shared_ptr<Zuq::Comm::Decoder> decoder,
                                Zuq::Comm::ActorRefPtr dispatcher)
    : host_(host), port_(port), tcp_(std::make_shared<Zuq::Comm::TcpHolder>()) {
  handler_ = Zuq::Comm::ActorSystem::ActorOf(
      std::make_shared<Zuq::Comm::MessageHandler>(tcp_, std::move(dispatcher), std::move(decoder)));
  socket_ = Zuq::Comm::Tcp::Create(handler_.Ref());
  socket_->UseV6 = useV6;
  if (useSsl) {
    // Without a validator of the session's, the adapter checks the chain against the root store.
    auto tls = Zuq::Comm::TlsClientAdapter::Create();
    if (validator) tls->SetValidator(std::move(validator));
    tls->SetServerName(host);
    socket_->SetDelegate(std::move(tls));
  }
  // Comes after UseV6 and the TLS delegate are set, so the pump cannot find a half-configured
  // socket through the holder.
  tcp_->V(Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Tcp>>::Some(socket_));
}

Session::Connection::~Connection() {
  // The socket stops first because it reports to the pump.
  socket_->Stop();
  handler_.Stop();
}

void Session::Connection::Start() {
  socket_->Start(host_, port_);
}

void Session::Connection::StopSocket() {
  socket_->Stop();
}

void Session::Connection::DropSocket() {
  socket_->Clear();
  // Empties the holder for the pump too, while socket_ stays set so that the destructor can still
  // call Stop.
  tcp_->V(Zuq::Comm::Option<std::shared_ptr<Zuq::Comm::Tcp>>::None);
}

void Session::Connection::TellRequest(const RequestPtr& request,
                                      const Zuq::Comm::ActorRefPtr& sender) {
  handler_->Tell(sender, request);
}

bool Session::Connection::IsHandler(const Zuq::Comm::ActorRefPtr& sender) const {
  // The null test keeps a message without a sender from counting as the pump's.
  return sender != nullptr && sender == handler_.Ref();
}

}  // namespace ZuqgNetworkClient
