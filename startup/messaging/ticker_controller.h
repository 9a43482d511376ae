#pragma once

// A one-line band that scrolls the server's notices (text lines on the Notification channel)
// from right to left, one after another, and hides when none is left. Lines that arrive while
// one runs wait in the queue; nothing is dropped.

#include <deque>
#include <memory>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "startup/messaging/message.h"

namespace Messaging {

class MessageManager;

class TickerController : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> tickerObject;  // shown only while a notice runs
  Zuq::Engine::Ref<Zuq::Engine::Text> text;
  Zuq::Engine::Ref<Zuq::Engine::RectMask2D> rectMask2d;  // its width is the visible band
  float scrollSpeed = 60;                                // layout units per second

  bool IsRunning() const { return isRunning_; }
  std::size_t QueuedCount() const { return queue_.size(); }

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void OnMessageReceived(const ReceivedMessage& received);
  Zuq::Engine::Routine ScrollRoutine();

  std::deque<std::shared_ptr<const TextMessage>> queue_;
  Zuq::Engine::Ref<MessageManager> manager_;
  Zuq::Engine::Event<const ReceivedMessage&>::Token token_ = 0;
  bool isRunning_ = false;
};

}  // namespace Messaging
