/*
 * Runs the fetch as a small state machine that moves only when it is polled. The first poll checks
 * the settings and sends the request, and a later one, once the answer is in, decodes, decrypts
 * and parses it. A failed check at any stage goes through one function that stores the text and
 * ends the task, so a finished task holds either an error or a result.
 */
#include "startup/auth/get_user_information_task.h"

#include <nlohmann/json.hpp>

#include "comm/base64.h"
#include "comm/guid.h"
#include "engine/http/http_request.h"
#include "engine/world.h"
#include "startup/auth/account_service.h"
#include "startup/auth/cipher.h"

namespace Auth {

struct GetUserInformationTask::State {
  Zuq::Engine::World* world = nullptr;
  std::string hostDomain;
  Token token;
  std::string commonKey;
  std::chrono::milliseconds timeout{};
  bool started = false;
  bool done = false;
  Zuq::Engine::HttpRequest request;
  std::optional<std::string> error;
  std::optional<UserInformation> result;

  // Returns void so that callers can leave with "return Fail(...)". Setting done makes later steps
  // do nothing.
  void Fail(std::string why) {
    error = std::move(why);
    done = true;
    request = {};
  }

  void Step() {
    if (done) return;
    if (!started) {
      started = true;
      Start();
      return;
    }
    // While the answer is outstanding a poll returns here, so waiting never blocks the frame.
    if (!request.IsComplete()) return;
    Zuq::Engine::HttpResult answer = request.Result();
    request = {};
    Finish(answer);
  }

  void Start() {
    // Checked before anything is sent, so a wrong setting costs no request.
    std::optional<std::vector<std::uint8_t>> key = Zuq::Comm::Base64::Decode(commonKey);
    if (!key || key->size() != Cipher::kKeySize) {
      return Fail("CommonKey is not Base64 of a 32-byte key");
    }
    if (token.IsNone()) return Fail("no account token");
    std::optional<std::string> url =
        token.AuthUrl(hostDomain, Zuq::Comm::Guid::NewGuid().ToString());
    if (!url) return Fail("the account API host is not host[:port]");
    request = Zuq::Engine::HttpRequest::Get(
        *world, std::move(*url),
        {.redirectLimit = 0, .bodyCap = AccountService::kBodyCap, .totalTimeout = timeout});
  }

  void Finish(const Zuq::Engine::HttpResult& answer) {
    using Zuq::Engine::HttpOutcome;
    if (answer.outcome == HttpOutcome::ConnectionError) return Fail(answer.error);
    if (answer.outcome != HttpOutcome::Success || answer.status < 200 || answer.status > 299) {
      // A 403 with the body "denied" gives the text "denied"; with an empty body it gives "HTTP
      // 403".
      return Fail(answer.body.empty() ? "HTTP " + std::to_string(answer.status) : answer.body);
    }
    // With exceptions turned off, a parse error yields a discarded value, which is not an object,
    // so the next line catches both cases.
    nlohmann::json envelope = nlohmann::json::parse(answer.body, nullptr, false);
    if (!envelope.is_object()) return Fail("the answer is not a JSON object");
    auto param = envelope.find("param");
    if (param == envelope.end() || !param->is_string()) return Fail("the answer has no \"param\"");
    std::optional<std::vector<std::uint8_t>> cipher =
        Zuq::Comm::Base64::Decode(param->get_ref<const std::string&>());
    if (!cipher) return Fail("\"param\" is not Base64");
    // Used below without a check because Start has already decoded this same string, and nothing
    // changes it after the constructor.
    std::optional<std::vector<std::uint8_t>> key = Zuq::Comm::Base64::Decode(commonKey);
    std::optional<std::vector<std::uint8_t>> plain =
        Cipher::DecryptAes256Cbc(*key, token.IV(), *cipher);
    if (!plain) return Fail("\"param\" does not decrypt (wrong key, iv or padding)");
    try {
      result = UserInformation::FromJson(
          std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()), token);
    } catch (const UserInformationFormatError& e) {
      return Fail(std::string("the user information is not valid: ") + e.what());
    }
    done = true;
  }
};

GetUserInformationTask::GetUserInformationTask(Zuq::Engine::World& world, std::string hostDomain,
                                               Token token)
    : state_(std::make_unique<State>()) {
  AccountService& service = AccountService::Of(world);
  // Kept as a pointer and used at the first poll, so the world must still exist then.
  state_->world = &world;
  state_->hostDomain = std::move(hostDomain);
  state_->token = std::move(token);
  state_->commonKey = service.commonKey;
  state_->timeout = service.fetchTimeout;
}

// The moves and the destructor are defined here because the header only declares State, and
// unique_ptr needs the complete type to delete it.
GetUserInformationTask::GetUserInformationTask(GetUserInformationTask&&) noexcept = default;
GetUserInformationTask& GetUserInformationTask::operator=(GetUserInformationTask&&) noexcept =
    default;
GetUserInformationTask::~GetUserInformationTask() = default;

bool GetUserInformationTask::IsComplete() const {
  // A task that has been moved from counts as ended, so a routine waiting on it does not wait
  // forever.
  if (!state_) return true;
  state_->Step();
  return state_->done;
}

bool GetUserInformationTask::IsError() const {
  return state_ && state_->error.has_value();
}

const std::optional<std::string>& GetUserInformationTask::Error() const {
  static const std::optional<std::string> kNone;
  return state_ ? state_->error : kNone;
}

const std::optional<UserInformation>& GetUserInformationTask::Result() const {
  static const std::optional<UserInformation> kNone;
  return state_ ? state_->result : kNone;
}

// Leaves an ended task as it is, so a result already received stays. A task not yet started is
// marked done and never sends its request.
void GetUserInformationTask::Dispose() {
  if (!state_ || state_->done) return;
  state_->request.Dispose();
  state_->Fail("aborted");
}

}  // namespace Auth
