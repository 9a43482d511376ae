// The network client's server pushes (events and the client-to-client dispatch) and its
// client-to-client messages.
#include <utility>

#include "client/network_client.h"
#include "client/peer_message.h"
#include "comm/logger.h"

namespace ZuqgNetworkClient {

namespace A = Zuqg::Protocol::Api;
namespace P = Protocol;

static_assert(PeerMessageKind::Request == NetworkClientCommon::REQUEST_CID);
static_assert(PeerMessageKind::Response == NetworkClientCommon::RESPONSE_CID);

std::vector<std::uint8_t> NetworkClientCommon::Serialize(const Zuq::Comm::Request& req) {
  return FramePeerMessage(REQUEST_CID, req.ToByteString());
}

std::vector<std::uint8_t> NetworkClientCommon::Serialize(const Zuq::Comm::Response& res) {
  return FramePeerMessage(RESPONSE_CID, res.ToByteString());
}

// ---- pushes ----

void NetworkClient::PushContext::Post(std::function<void(NetworkClient&)> action) const {
  if (auto target = queue.lock()) {
    target->Post([client = owner, action = std::move(action)] { action(*client); });
  }
}

// Once, right after the API session is made: the fields are never changed afterwards, so they
// need no lock on the dispatcher thread that reads them.
void NetworkClient::WirePushes() {
  const PushContext context{this, shared_->queue};
  A::Pushes::ForEach([&]<class Push>() {
    api_->PushField<Push>() = [context](std::shared_ptr<const typename Push::Response> push) {
      context.Post([push = std::move(push)](NetworkClient& client) { client.Deliver<Push>(push); });
    };
  });
}

namespace {

// Who sent the bytes of a Dispatch push.
std::int64_t SenderOf(const A::ClientBytesResponse& push) {
  return push.Uid;
}
std::int64_t SenderOf(const A::BytesFromMbResponse&) {
  return NetworkClient::MASTER_BOT_UID;
}

}  // namespace

// The event field is read when the action runs, so a subscriber added before the frame step gets
// the push and one removed before it does not.
template <class Push>
void NetworkClient::Deliver(const std::shared_ptr<const typename Push::Response>& push) {
  if constexpr (Push::kRoute == Zuqg::Protocol::PushRoute::Event) {
    PushEventOf<Push>().Raise(push);
  } else {
    DispatchMessage(SenderOf(*push), push->Bs);
  }
}

// ---- client-to-client messages ----

void NetworkClient::SendToMasterBot(const std::vector<std::uint8_t>& bs) {
  api_->BytesToMb(bs, nullptr, nullptr);
}

void NetworkClient::SendToClient(std::int64_t uid, const std::vector<std::uint8_t>& bs) {
  api_->ClientBytesToOneClient(uid, bs, nullptr);
}

void NetworkClient::SendToClients(const std::vector<std::int64_t>& uids,
                                  const std::vector<std::uint8_t>& bs) {
  api_->ClientBytesToAnyClients(uids, bs, nullptr);
}

void NetworkClient::DispatchMessage(std::int64_t uid, const std::vector<std::uint8_t>& bs) {
  NetworkView* view = GetNetworkView(uid);
  auto message = DecodePeerMessage(decoder_, bs);
  using Outcome = DecodedPeerMessage::Outcome;
  switch (message.outcome) {
    case Outcome::Malformed:
      // The sender is another player: a broken message costs it its message, nothing more.
      Zuq::Comm::Logger::Warn(
          "dropped a client message of {0} bytes from user {1}: it does not decode", bs.size(),
          uid);
      return;
    case Outcome::UnknownCommand:
      return;
    case Outcome::Unhandled:
      OnUnhandled(uid, view, message.unhandled);
      return;
    case Outcome::Request:
      break;
    case Outcome::Response:
#define ZQ_DISPATCH_RESPONSE(Name, Req, Res, Err)                             \
  if (auto res = std::dynamic_pointer_cast<const P::Res>(message.response)) { \
    if (On##Res##Received) On##Res##Received(uid, view, std::move(res));      \
    return;                                                                   \
  }
      ZUQ_PEER_OPERATIONS(ZQ_DISPATCH_RESPONSE)
#undef ZQ_DISPATCH_RESPONSE
      return;
  }
  std::shared_ptr<const Zuq::Comm::Response> result;
#define ZQ_DISPATCH_REQUEST(Name, Req, Res, Err)                                  \
  if (auto req = std::dynamic_pointer_cast<const P::Req>(message.request)) {      \
    if (On##Req##Received) result = On##Req##Received(uid, view, std::move(req)); \
    SendResponse(uid, result);                                                    \
    return;                                                                       \
  }
  ZUQ_PEER_OPERATIONS(ZQ_DISPATCH_REQUEST)
#undef ZQ_DISPATCH_REQUEST
}

// The answer goes where the request came from: the master bot, or the user who sent it.
void NetworkClient::SendResponse(std::int64_t uid,
                                 const std::shared_ptr<const Zuq::Comm::Response>& response) {
  if (!response) return;
  if (uid == MASTER_BOT_UID) {
    SendToMasterBot(*response);
  } else {
    SendToClient(uid, *response);
  }
}

void NetworkClient::OnUnhandled(std::int64_t uid, NetworkView* view,
                                const std::vector<std::uint8_t>& bytes) {
  if (OnUnhandledDataReceived) OnUnhandledDataReceived(uid, view, bytes);
}

}  // namespace ZuqgNetworkClient
