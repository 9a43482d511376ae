/*
 * Records how a window goes before the base closes it, and completes its future once on
 * destruction.
 */
#include "menus/kit/menu_window.h"

namespace Menus {

void MenuWindow::Submit() {
  reason_ = CloseReason::Submitted;
  UiLayer::Submit();
}

void MenuWindow::Cancel() {
  reason_ = CloseReason::Cancelled;
  UiLayer::Cancel();
}

void MenuWindow::OnDestroyed() {
  if (!closed_.IsComplete()) closed_.Complete(reason_);
  UiLayer::OnDestroyed();
}

}  // namespace Menus
