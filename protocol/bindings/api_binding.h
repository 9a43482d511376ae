#pragma once

// `Api::API`: the generated binding of the API protocol, one method per operation row and one
// setter per push (see protocol/bindings/binding.h for what a binding does).

#include "protocol/api/api.h"
#include "protocol/bindings/binding.h"

// The push setters' names: `Set` + the push class less `Response` + `Callback`.
// clang-format off
#define ZUQ_API_PUSH_SETTERS(X)                                                                    \
  X(ClientBytes) X(ClientBytesFromMeetingRoom) X(BytesFromMb) X(ReceiveChatMessage)                \
  X(ReceiveChatMessageWithType) X(GroupChatListChangedNotification) X(GroupChatMessage)            \
  X(IdNotification) X(StringNotification) X(HalonsferCountNotification) X(GiftReceived)
// clang-format on

#define ZQ_BINDING_PUSH_SETTER(Name)                                      \
  void Set##Name##Callback(Bindings::Callback<Name##Response> callback) { \
    SetCallback<Name##Response>(std::move(callback));                     \
  }

namespace Zuqg::Protocol::Api {

class API final : public Bindings::Binding<ProtocolDecoder, Operations, Pushes> {
 public:
  API() = default;
  ~API() override { Shutdown(); }

  ZUQ_API_OPERATIONS(ZQ_BINDING_OPERATION)
  ZUQ_API_PUSH_SETTERS(ZQ_BINDING_PUSH_SETTER)
};

#define ZQ_COUNT_ONE(Name) +1
static_assert(0 ZUQ_API_PUSH_SETTERS(ZQ_COUNT_ONE) == Pushes::kSize, "one setter per push");
#undef ZQ_COUNT_ONE
static_assert(std::tuple_size_v<API::Classes::Apply<std::tuple>> == 138,
              "86 replies, 41 error replies, 11 pushes");

}  // namespace Zuqg::Protocol::Api
