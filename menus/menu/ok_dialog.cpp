/*
 * Opens the OK dialog for a localized message or a response and reports back when it goes. The
 * static forms pack their input into Arguments and pass it through one of two helpers: Open
 * returns at once, OpenAndWaitDialog yields a routine that ends after the dialog. The window reads
 * the Arguments when it wakes, chooses the text through MessageOf and keeps the callback until it
 * is destroyed. The ErrorDialog forms differ only in how they fill the Arguments, and the hook
 * forwards to one of them.
 */
#include "menus/menu/ok_dialog.h"

#include "engine/ui/text.h"
#include "engine/world.h"
#include "protocol/responses.h"

namespace Menus {

using Zuq::Engine::LocalizedString;
using Zuq::Engine::Routine;
using Zuq::Engine::World;
using Zuqg::Protocol::ResponseExtensions;

namespace {

// Serves the forms that do not wait. Unlike OpenAndWaitDialog it logs nothing itself about a
// refused opening.
void Open(OkDialogDirector::Arguments arguments, bool acquireLock) {
  OpenMenu<OkDialogDirector>(OkDialogDirector::SceneName, std::move(arguments), acquireLock);
}

// Opens the dialog and waits until it has gone; `what` names the message in the warning of a
// refused opening.
Routine OpenAndWaitDialog(OkDialogDirector::Arguments arguments, bool acquireLock,
                          std::string what) {
  // The variable lives in the coroutine's frame, so the pointer to it stays valid during the wait.
  // It starts as NotOpened, so a wait that never sets a reason counts as a refusal.
  CloseReason reason = CloseReason::NotOpened;
  co_await OpenAndWait<OkDialogDirector>(OkDialogDirector::SceneName, std::move(arguments),
                                         acquireLock, &reason);
  if (reason == CloseReason::NotOpened) {
    World::Current().Log().Warning("OK ダイアログを開けませんでした: " + what);
  }
}

LocalizedString SystemMessage(const std::string& entry,
                              std::vector<Zuq::Engine::FormatArgument> arguments = {}) {
  LocalizedString message(ErrorDialog::kTable, entry);
  message.SetArguments(std::move(arguments));
  return message;
}

}  // namespace

// ---------------------------------------------------------------- the dialog

LocalizedString OkDialogDirector::MessageOf(const Arguments& arguments,
                                            const ErrorMessageList* list) {
  // The caller's message wins, and a response given along with it is ignored.
  if (arguments.Message) return *arguments.Message;
  // A null response still yields a code, 0-0000-00000, so it takes the same path as a failed one.
  std::string code = ResponseExtensions::ToErrorCode(arguments.Response.get());
  if (!list) return SystemMessage(ErrorDialog::kClientErrorCommon);
  // The code serves twice: it selects the message and fills that message's {0}.
  return list->GetMessage(code).Make({code});
}

void OkDialogDirector::OnWake() {
  MenuWindow::OnWake();
  Arguments arguments;
  // Copied, because the window's argument is read through a const pointer. Without one the
  // defaults stay, and the dialog shows the text for a null response.
  if (const auto* given = ArgumentAs<Arguments>()) arguments = *given;
  onOk_ = std::move(arguments.OnOk);
  const ErrorMessageList* list =
      errorMessageList ? errorMessageList.Get() : ErrorMessageList::Singleton();
  if (message) {
    if (messageText) {
      // The listener is added before the string reference is set below, so it cannot miss the
      // first text. It holds its own reference to the text object and tests it at each call, as
      // that object may be gone by then.
      message->OnUpdateString().Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                    [text = messageText](const std::string& value) {
                                      if (text) text->SetText(value);
                                    });
    }
    message->SetStringReference(MessageOf(arguments, list));
  }
}

void OkDialogDirector::OnDestroyed() {
  MenuWindow::OnDestroyed();
  // Once, and not while the world is torn down: the callback's objects may be gone by then.
  if (std::function<void()> onOk = std::exchange(onOk_, {}); onOk && !world().IsQuitting()) {
    onOk();
  }
}

void OkDialogDirector::ShowOkDialog(LocalizedString message, std::function<void()> onOk,
                                    bool acquireLock) {
  Open({std::move(message), nullptr, std::move(onOk)}, acquireLock);
}

Routine OkDialogDirector::ShowOkDialogRoutine(LocalizedString message, bool acquireLock) {
  // Read before the message is moved into the arguments on the next line.
  std::string what = message.TableReference() + "/" + message.EntryReference();
  return OpenAndWaitDialog({std::move(message), nullptr, {}}, acquireLock, std::move(what));
}

// ---------------------------------------------------------------- error forms

void ErrorDialog::Show(std::function<void()> onOk, bool acquireLock) {
  Open({SystemMessage(kClientErrorCommon), nullptr, std::move(onOk)}, acquireLock);
}

void ErrorDialog::Show(const std::string& tableEntry, std::function<void()> onOk,
                       std::vector<Zuq::Engine::FormatArgument> messageArguments,
                       bool acquireLock) {
  Open({SystemMessage(tableEntry, std::move(messageArguments)), nullptr, std::move(onOk)},
       acquireLock);
}

void ErrorDialog::Show(ResponsePointer response, std::function<void()> onOk, bool acquireLock) {
  // The empty message is what sends MessageOf to the response's error code.
  Open({std::nullopt, std::move(response), std::move(onOk)}, acquireLock);
}

bool ErrorDialog::ShowIfFailed(ResponsePointer response, std::function<void()> onOk,
                               bool acquireLock) {
  // A null response does not count as a success, so it is shown as an error too.
  if (ResponseExtensions::IsSuccess(response.get())) return false;
  Show(std::move(response), std::move(onOk), acquireLock);
  return true;
}

Routine ErrorDialog::ShowRoutine(bool acquireLock) {
  return OpenAndWaitDialog({SystemMessage(kClientErrorCommon), nullptr, {}}, acquireLock,
                           std::string(kTable) + "/" + kClientErrorCommon);
}

Routine ErrorDialog::ShowRoutine(std::string tableEntry,
                                 std::vector<Zuq::Engine::FormatArgument> messageArguments,
                                 bool acquireLock) {
  std::string what = std::string(kTable) + "/" + tableEntry;
  return OpenAndWaitDialog({SystemMessage(tableEntry, std::move(messageArguments)), nullptr, {}},
                           acquireLock, std::move(what));
}

Routine ErrorDialog::ShowRoutine(ResponsePointer response, bool acquireLock) {
  // The code is taken before the response is moved away; it names the response in the warning if
  // the dialog cannot open.
  std::string code = ResponseExtensions::ToErrorCode(response.get());
  return OpenAndWaitDialog({std::nullopt, std::move(response), {}}, acquireLock, std::move(code));
}

std::pair<bool, std::optional<Routine>> ErrorDialog::ShowIfFailedRoutine(ResponsePointer response,
                                                                         bool acquireLock) {
  if (ResponseExtensions::IsSuccess(response.get())) return {false, std::nullopt};
  return {true, ShowRoutine(std::move(response), acquireLock)};
}

// ---------------------------------------------------------------- the start-up hook

Routine ErrorDialogHook::ShowRoutine(std::shared_ptr<const Zuq::Comm::Response> response,
                                     bool lock) {
  return ErrorDialog::ShowRoutine(std::move(response), lock);
}

void InstallErrorDialogHook(World& world) {
  // Registered under the interface type, which is the type callers look it up by; the world takes
  // ownership.
  world.SetService<IErrorDialogHook>(std::make_unique<ErrorDialogHook>());
}

}  // namespace Menus
