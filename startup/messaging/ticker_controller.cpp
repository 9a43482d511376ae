/*
 * Turns received notices into a queue and runs a single routine that scrolls them one by one until
 * the queue is empty. OnFirstFrame subscribes to the message manager and OnDestroyed unsubscribes.
 * In between, isRunning_ decides whether a new line starts the routine or waits for the one
 * already running.
 */
#include "startup/messaging/ticker_controller.h"

#include "engine/world.h"
#include "startup/messaging/message_manager.h"

namespace Messaging {

void TickerController::OnFirstFrame() {
  if (auto* band = tickerObject.Get(); band && !isRunning_) band->SetActive(false);
  MessageManager* manager = MessageManager::Current();
  if (!manager) {
    world().Log().Warning("TickerController: no message manager; notices are not shown");
    return;
  }
  manager_ = manager;
  token_ = manager->onMessageReceived.Add(
      [this](const ReceivedMessage& received) { OnMessageReceived(received); });
}

void TickerController::OnDestroyed() {
  if (auto* manager = manager_.Get()) manager->onMessageReceived.Remove(token_);
}

void TickerController::OnMessageReceived(const ReceivedMessage& received) {
  if (received.Channel != Message::ChannelType::Notification) return;
  auto line = std::dynamic_pointer_cast<const TextMessage>(received.Message);
  if (!line) return;
  // Queued before the start, because the routine takes its first line before its first wait.
  queue_.push_back(std::move(line));
  if (!isRunning_) StartRoutine(ScrollRoutine());
}

Zuq::Engine::Routine TickerController::ScrollRoutine() {
  isRunning_ = true;
  // The destructor runs on every exit from the routine, early or normal, so isRunning_ cannot stay
  // true and hold back later notices.
  struct Idle {
    TickerController& ticker;
    ~Idle() {
      ticker.isRunning_ = false;
      if (auto* band = ticker.tickerObject.Get()) band->SetActive(false);
    }
  } idle{*this};
  while (!queue_.empty()) {
    auto line = std::move(queue_.front());
    queue_.pop_front();
    auto* widget = text.Get();
    auto* rect = widget ? widget->GetComponent<Zuq::Engine::RectTransform>() : nullptr;
    if (!rect) {
      world().Log().Error("TickerController: no text widget with a rectangle to scroll");
      co_return;
    }
    widget->SetText(line->Text());
    const float width = widget->PreferredWidth();
    rect->sizeDelta = {width, widget->PreferredHeight()};
    const auto* mask = rectMask2d.Get();
    const float bandWidth = mask ? mask->ClipRect().Size().x : 0;
    float x = width / 2;
    // With a band of 600 and a text of 300, x goes from 150 to -750: 900 units, or 15 seconds at
    // speed 60.
    const float end = -bandWidth - width / 2;
    rect->anchoredPosition = {x, 0};
    if (auto* band = tickerObject.Get()) band->SetActive(true);
    while (x > end) {
      co_await Zuq::Engine::NextFrame{};
      x -= scrollSpeed * world().Time().DeltaSeconds();
      rect->anchoredPosition = {x, 0};
    }
  }
}

}  // namespace Messaging
