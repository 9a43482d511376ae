#pragma once

#include <memory>
#include <string>

#include "client/session.h"
#include "comm/actor.h"
#include "comm/byte_string.h"
#include "comm/decoder.h"
#include "comm/message_handler.h"
#include "comm/tcp.h"

namespace ZuqgNetworkClient {

// The socket and pump of one connection attempt of a session, owned by the session. Made and
// started under the session's lock; destroying it stops the socket and joins the pump thread.
struct Session::Connection {
  Connection(const std::string& host, int port, bool useSsl, bool useV6,
             std::shared_ptr<Zuq::Comm::CertificateValidator> validator,
             std::shared_ptr<Zuq::Comm::Decoder> decoder, Zuq::Comm::ActorRefPtr dispatcher);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Start();
  // Closes the socket; it reports Disconnected through the pump.
  void StopSocket();
  // After the socket reported Disconnected: forget it.
  void DropSocket();
  void TellRequest(const RequestPtr& request, const Zuq::Comm::ActorRefPtr& sender);
  bool IsHandler(const Zuq::Comm::ActorRefPtr& sender) const;

 private:
  const std::string host_;
  const int port_;
  const std::shared_ptr<Zuq::Comm::TcpHolder> tcp_;  // shared with the pump
  std::shared_ptr<Zuq::Comm::Tcp> socket_;           // this attempt's socket, kept to stop it
  Zuq::Comm::ActorHandle handler_;                   // the pump
};

}  // namespace ZuqgNetworkClient
