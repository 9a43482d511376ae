#pragma once

// The network client's two forms of every API operation, generated from the operation table
// (ZUQ_API_OPERATIONS) and the requests' field lists, as one base of NetworkClient:
//
//   client.GetAreaList(onSuccess, onError);            // callbacks run on the main thread
//   auto future = client.GetAreaListAsFuture();        // completes in a later frame
//   client.LocalChatWithType(clientTime, messageType, String240("hi"), onSuccess);
//
// Both forms take the same arguments as the API session's member of the same name; how they
// reach the main thread is client/session_forms.h's.

#include "client/api_session.h"
#include "client/session_forms.h"

namespace ZuqgNetworkClient::detail {

// One pair of members per operation; the primary template is the keep-alive's row, which has
// none.
#define ZQ_NETWORK_CLIENT_FORMS(Name, Req, Resp, Err) \
  ZQ_SESSION_FORMS(::Zuqg::Protocol::Api::Ops, API, Name, Name##Forms)
ZUQ_API_OPERATIONS(ZQ_NETWORK_CLIENT_FORMS)
#undef ZQ_NETWORK_CLIENT_FORMS

struct NoForms {};
#define ZQ_NETWORK_CLIENT_FORMS_BASE(Name, Req, Resp, Err) , public Name##Forms<Self>
// Every operation's two forms, as one base of the client. Self provides API() (its API session)
// and GetLazyCallback.
template <class Self>
struct NetworkClientOperations : NoForms ZUQ_API_OPERATIONS(ZQ_NETWORK_CLIENT_FORMS_BASE) {};
#undef ZQ_NETWORK_CLIENT_FORMS_BASE

}  // namespace ZuqgNetworkClient::detail
