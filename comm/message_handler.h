#pragma once

// The connection pump: the actor between one connection's socket and its session. Requests
// told to it go out as double-framed packets; received bytes come back as decoded responses;
// socket events but `Closed` pass through. Each connection attempt has one pump with its own
// thread, which ends when the socket, after `Disconnected`, tells `Closed`.

#include <memory>
#include <vector>

#include "comm/actor.h"
#include "comm/decoder.h"
#include "comm/holder.h"
#include "comm/message.h"
#include "comm/packet.h"
#include "comm/tcp.h"

namespace Zuq::Comm {

// The connection's current socket, shared by the session (which stores it before starting
// it) and the pump (which forgets it on disconnection); the holder locks itself.
using TcpHolder = Holder<Option<std::shared_ptr<Tcp>>>;

class MessageHandler : public Actor {
 public:
  MessageHandler(std::shared_ptr<TcpHolder> tcp, ActorRefPtr dispatcher,
                 std::shared_ptr<Decoder> decoder);

  // Matched for received bytes, requests and socket events; unmatched for anything else.
  Matcher Receive(const ActorRefPtr& sender, const Msg& message) override;

  // The receive road on its own: reassembles, unwraps and decodes what arrived. Responses come
  // in stream order; an inner frame that is malformed and a body the decoder does not know are
  // skipped. Once the stream is broken (a framing fault, or a decoder that fails) the failure
  // is logged once, the responses decoded before it are still given, and nothing more is.
  class Reassembler {
   public:
    explicit Reassembler(std::shared_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}

    struct Outcome {
      std::vector<std::shared_ptr<Response>> responses;
      bool broken = false;  // the connection must be dropped
    };
    Outcome Pickup(const IO::ByteString& received);

   private:
    std::shared_ptr<Decoder> decoder_;
    IO::PacketReader packetReader_;
    std::vector<IO::Packet> packets_;
    bool broken_ = false;
  };

 private:
  void OnBytes(const IO::ByteString& bytes);
  void OnRequest(const Request& request);
  void OnSocketMessage(const ActorRefPtr& sender, SocketMessage event, const Msg& message);

  std::shared_ptr<TcpHolder> tcp_;
  ActorRefPtr dispatcher_;
  Reassembler reassembler_;
};

}  // namespace Zuq::Comm
