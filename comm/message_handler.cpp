#include "comm/message_handler.h"

#include <typeinfo>

#include "comm/byte_string_reader.h"
#include "comm/logger.h"
#include "comm/matcher.h"
#include "comm/object.h"

namespace Zuq::Comm {

namespace {

// The failure's kind and message, the way the log shows it.
std::string FullText(const std::exception& e) {
  return TypeName(typeid(e)) + ": " + e.what();
}

}  // namespace

MessageHandler::Reassembler::Outcome MessageHandler::Reassembler::Pickup(
    const IO::ByteString& received) {
  Outcome outcome;
  if (broken_) {
    outcome.broken = true;
    return outcome;
  }
  // The list is kept from call to call, emptied after use so that it holds no bytes.
  std::vector<IO::Packet>& packets = packets_;
  packets.clear();
  std::string failure;
  try {
    packetReader_.Pickup(received, packets);
  } catch (const IO::PacketStreamError& e) {
    packets = e.Completed();
    failure = e.what();
  }
  const IO::DummyPacketCipher cipher;
  for (const IO::Packet& packet : packets) {
    Option<IO::Packet> inner = packet.Decode(cipher);
    if (inner.IsEmpty()) continue;
    try {
      IO::ByteStringReader reader(inner->Body());
      Option<std::shared_ptr<Response>> response = decoder_->DecodeResponse(reader);
      if (response.NonEmpty() && *response) outcome.responses.push_back(*response);
    } catch (const std::exception& e) {
      failure = FullText(e);
      break;
    }
  }
  packets.clear();
  if (!failure.empty()) {
    Logger::Error("{0}", failure);
    broken_ = outcome.broken = true;
  }
  return outcome;
}

MessageHandler::MessageHandler(std::shared_ptr<TcpHolder> tcp, ActorRefPtr dispatcher,
                               std::shared_ptr<Decoder> decoder)
    : tcp_(std::move(tcp)), dispatcher_(std::move(dispatcher)), reassembler_(std::move(decoder)) {
  SetIsBackground(true);
}

Matcher MessageHandler::Receive(const ActorRefPtr& sender, const Msg& message) {
  return Match(message)
      .Case<IO::ByteString>([&](const IO::ByteString& bytes) { OnBytes(bytes); })
      .Case<Request>([&](const Request& request) { OnRequest(request); })
      .Case<SocketMessage>([&](SocketMessage event) { OnSocketMessage(sender, event, message); });
}

void MessageHandler::OnBytes(const IO::ByteString& bytes) {
  Reassembler::Outcome outcome = reassembler_.Pickup(bytes);
  for (auto& response : outcome.responses) dispatcher_->Tell(Self(), std::move(response));
  if (outcome.broken) {
    // The stream cannot be resumed: drop the connection, which reports `Disconnected`.
    tcp_->V().ForEach([](const std::shared_ptr<Tcp>& tcp) { tcp->Stop(); });
  }
}

void MessageHandler::OnRequest(const Request& request) {
  Option<std::shared_ptr<Tcp>> held = tcp_->V();
  if (held.IsEmpty() || !*held) return;  // no socket: the session's state decides what follows
  const std::shared_ptr<Tcp>& tcp = *held;
  // A request that cannot be written (a token or array too short) fails alone: it is logged and
  // dropped, and the connection carries on with the next one.
  IO::ByteString body;
  try {
    body = request.ToByteString();
  } catch (const std::exception& e) {
    Logger::Error("Request not sent: {0}", FullText(e));
    return;
  }
  const IO::DummyPacketCipher cipher;
  IO::Packet packet = IO::Packet(body, false).Encode(cipher);
  tcp->Tell(Self(), ToMsg(packet.ToByteString()));
}

void MessageHandler::OnSocketMessage(const ActorRefPtr& sender, SocketMessage event,
                                     const Msg& message) {
  if (event == SocketMessage::Closed) {
    // The last thing a stopped socket tells, right after `Disconnected`: the pump ends here, so
    // that nothing the socket tells finds its mailbox already shut. The session has no use for it.
    Stop();
    return;
  }
  if (event == SocketMessage::Disconnected) {
    // Forget the socket that dropped, but not the next one the session may already hold.
    Option<std::shared_ptr<Tcp>> held = tcp_->V();
    if (held.NonEmpty() &&
        (!*held || (*held)->IsTerminated() || sender == *held || sender == (*held)->Delegate())) {
      tcp_->V(Option<std::shared_ptr<Tcp>>::None);
    }
  }
  dispatcher_->Tell(Self(), message);
}

}  // namespace Zuq::Comm
