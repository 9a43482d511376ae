#pragma once

// `Login::LoginAPI`: the generated binding of the login protocol, one method per operation row
// (see protocol/bindings/binding.h for what a binding does).

#include "protocol/bindings/binding.h"
#include "protocol/login/login.h"

namespace Zuqg::Protocol::Login {

class LoginAPI final : public Bindings::Binding<LoginProtocolDecoder, Operations, Pushes> {
 public:
  LoginAPI() = default;
  ~LoginAPI() override { Shutdown(); }

  ZUQ_LOGIN_OPERATIONS(ZQ_BINDING_OPERATION)
};

static_assert(std::tuple_size_v<LoginAPI::Classes::Apply<std::tuple>> == 9, "nine handler fields");

}  // namespace Zuqg::Protocol::Login
