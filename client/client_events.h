#pragma once

// What the network client hands scene code from the API server's pushes and from other clients:
// the push events, and the handler fields of the client-to-client messages.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/network_player.h"
#include "client/util/event.h"
#include "protocol/api/api.h"
#include "protocol/peer/peer.h"

// The pushes raised as events of the network client: event name, push class. The other two
// pushes (ClientBytesResponse, BytesFromMbResponse) carry client-to-client messages and go to the
// client's message dispatch instead.
// clang-format off
#define ZUQ_CLIENT_EVENTS(X)                                                                       \
  X(OnClientBytesFromMeetingRoom, ClientBytesFromMeetingRoomResponse)                              \
  X(OnReceiveChatMessage, ReceiveChatMessageResponse)                                              \
  X(OnReceiveChatMessageWithType, ReceiveChatMessageWithTypeResponse)                              \
  X(OnGroupChatListChangedNotification, GroupChatListChangedNotificationResponse)                  \
  X(OnGroupChatMessage, GroupChatMessageResponse)                                                  \
  X(OnIdNotification, IdNotificationResponse)                                                      \
  X(OnStringNotification, StringNotificationResponse)                                              \
  X(OnHalonsferCountNotification, HalonsferCountNotificationResponse)                              \
  X(OnGiftReceived, GiftReceivedResponse)
// clang-format on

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
