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

#include <cstdint>
#include <string_view>

#include "client/api_session.h"
#include "client/session_forms.h"

namespace ZuqgNetworkClient::detail {

// The forms' code is made in kOperationParts translation units side by side
// (network_client_operations_<part>.cpp), each operation in the part a hash of its name picks;
// every one of them expands the whole operation table.
inline constexpr int kOperationParts = 8;
constexpr int OperationPartOf(std::string_view name, int parts = kOperationParts) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return static_cast<int>(hash % static_cast<std::uint32_t>(parts));
}

// The last two template arguments of an operation's forms in part `Part`: the operation's own
// (its arguments and callbacks) in its part, which makes the instantiation declared in
// network_client.h; in any other part a tag of that part, which selects the empty primary
// template (a different empty class in each part, so each is instantiated once).
template <int Part>
struct OtherPart {};
template <class Op, int Part, bool kInPart>
struct PartArguments {
  using F = InternalApi::OperationTraits::Arguments<Op>;
  using C = InternalApi::OperationTraits::Callbacks<Op>;
};
template <class Op, int Part>
struct PartArguments<Op, Part, false> {
  using F = OtherPart<Part>;
  using C = OtherPart<Part>;
};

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
