#pragma once

// What the network client hands scene code from the API server's pushes and from other clients:
// the type of the push events (one per Event row of ZUQ_API_PUSHES), and the handler fields of
// the client-to-client messages.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/network_player.h"
#include "client/util/event.h"
#include "protocol/api/api.h"
#include "protocol/peer/peer.h"

namespace ZuqgNetworkClient {

// An event of the network client: scene code subscribes on the main thread (keeping the token to
// unsubscribe when it goes), and the client raises it there with the push object the API decoder
// made, calling subscribers in subscription order.
template <class Push>
using PushEvent = util::Event<std::shared_ptr<const Push>>;

// A client-to-client request from user `uid` (0: the master bot), with the sender's view when
// there is one; answers the response to send back, or none to send nothing.
template <class Request, class Response>
using PeerRequestHandler = std::function<std::shared_ptr<const Response>(
    std::int64_t uid, NetworkView* view, std::shared_ptr<const Request> request)>;
template <class Response>
using PeerResponseHandler = std::function<void(std::int64_t uid, NetworkView* view,
                                               std::shared_ptr<const Response> response)>;
// A message of a kind this client does not handle: its bytes, kind byte included.
using PeerDataHandler = std::function<void(std::int64_t uid, NetworkView* view,
                                           const std::vector<std::uint8_t>& bytes)>;

}  // namespace ZuqgNetworkClient
