#pragma once

// Fetching the signed-in user's record from the account web service: an HTTPS GET of the
// token's fetch URL, whose JSON answer holds the record in "param" as Base64 of AES-256-CBC
// ciphertext (the shared key, the token's iv). The task is pollable: it starts when a routine
// first waits on it, and every failure ends it with an error text, never an exception.
//
// The request follows no redirect (the token is in its path), takes at most 64 KiB of body and
// fails after the account service's time limit. Error texts name what went wrong, never the
// token, the key, the record or the URL. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "startup/auth/token.h"
#include "startup/auth/user_information.h"

namespace Zuq::Engine {
class World;
}

namespace Auth {

class GetUserInformationTask {
 public:
  // Takes the key and the time limit from the world's account service as they are now.
  GetUserInformationTask(Zuq::Engine::World& world, std::string hostDomain, Token token);
  GetUserInformationTask(GetUserInformationTask&&) noexcept;
  GetUserInformationTask& operator=(GetUserInformationTask&&) noexcept;
  ~GetUserInformationTask();

  // Steps the task (the first call starts the request); true once it has ended.
  bool IsComplete() const;
  bool IsError() const;
  const std::optional<std::string>& Error() const;
  const std::optional<UserInformation>& Result() const;
  // Aborts a running request; the task ends with an error.
  void Dispose();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Auth
