#pragma once

// One downloaded settings text: its URL comes from the host settings by the loader's id; it is
// fetched at the first frame, retried for ever after a failure, handed to every subscriber, and
// fetched again whenever the API server says a resource file that concerns it was updated.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/event.h"
#include "engine/routine.h"
#include "foundation/core/indexed_component.h"
#include "protocol/api/notifications.h"

namespace ZuqgNetworkClient {
class NetworkClient;
}

namespace Util {

class TextAutoLoader : public IndexedComponent<TextAutoLoader> {
 public:
  using Handler = std::function<void(const std::string&)>;
  using Token = Zuq::Engine::Event<const std::string&>::Token;

  static constexpr std::int16_t kResourceFileUpdated = 100;

  std::string id;
  std::uint64_t notificationMessageMask = 0;
  // Below 1 s counts as 1 s.
  int retryIntervalInSeconds = 60;

  std::string Id() const override { return id; }
  std::optional<std::string> Url() const;
  const std::optional<std::string>& Text() const { return text_; }

  // Calls `handler` at once with a text already loaded, then with every later one. The
  // subscription ends when `owner` (if any) is destroyed or with RemoveOnUpdate. A handler that
  // throws is logged; the others still get the text.
  Token AddOnUpdate(Zuq::Engine::Ref<Zuq::Engine::Object> owner, Handler handler);
  void RemoveOnUpdate(Token token) { onUpdate_.Remove(token); }

  // Stops a running load (its download is aborted) and starts one with the URL read now.
  void StartLoad();
  void CancelLoad();

  void IdNotificationHandler(const Zuqg::Protocol::Api::IdNotificationResponse& notification);

  int ExecutionOrder() const override { return Zuq::Engine::ExecutionOrders::TextAutoLoader; }

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  Zuq::Engine::Routine LoadRoutine(std::optional<std::string> url);

  std::optional<std::string> text_;
  Zuq::Engine::Event<const std::string&> onUpdate_;
  std::optional<Zuq::Engine::RoutineHandle> loadRoutine_;
  Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient> networkClient_;
  std::uint64_t notificationToken_ = 0;
};

}  // namespace Util
