// Both forms of every API operation of the network client, compiled once here: network_client.h
// declares these instantiations extern, so a caller (scene code, the operations test) compiles
// only the calls.
#include "client/network_client.h"

namespace ZuqgNetworkClient {

#define ZQ_NETWORK_CLIENT_FORMS_INSTANCE(Name, Req, Resp, Err) \
  template struct detail::Name##Forms<NetworkClient>;
ZUQ_API_OPERATIONS(ZQ_NETWORK_CLIENT_FORMS_INSTANCE)
#undef ZQ_NETWORK_CLIENT_FORMS_INSTANCE

}  // namespace ZuqgNetworkClient
