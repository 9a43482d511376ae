#pragma once

// The OK dialog ("OkDialog"), the one window that shows every failure the player must see: a
// message and an OK button. The message is the caller's localized text or, for a response, the
// error message list's text for its error code with the code as its argument. The dialog is a
// foreground window (above the screen fade, input on while it is open), so routines behind a
// fade can show it. Its OK button submits it, and the cancel action closes it too.
//
// The caller's OnOk runs exactly once when the dialog goes, by any path: the OK button, the
// submit or cancel action, a close of its category, a fade's CloseAll, a destroy. A refused
// opening (the category's lock busy, or no template) shows nothing and never calls it. The
// waiting routines end in the frame after the dialog has gone, and at once, with one warning
// naming the error code or the entry, when it cannot open. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/message.h"
#include "engine/localization/localize_string_event.h"
#include "engine/localization/localized_string.h"
#include "engine/localization/smart_format.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/selectable.h"
#include "menus/kit/menu_window.h"
#include "menus/menu/error_message_list.h"
#include "startup/boot/error_dialog_hook.h"

namespace Zuq::Engine {
class Text;
class World;
}  // namespace Zuq::Engine

namespace Menus {

using ResponsePointer = std::shared_ptr<const Zuq::Comm::Response>;

class OkDialogDirector : public MenuWindow {
 public:
  static constexpr const char* SceneName = "OkDialog";

  struct Arguments {
    std::optional<Zuq::Engine::LocalizedString> Message;
    ResponsePointer Response;
    std::function<void()> OnOk;
  };

  OkDialogDirector() { isForeground = true; }

  // The body's localized string and the text it is shown in.
  Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent> message;
  Zuq::Engine::Ref<Zuq::Engine::Text> messageText;
  Zuq::Engine::Ref<Zuq::Engine::Button> okButton;
  // None: the world's list.
  Zuq::Engine::Ref<ErrorMessageList> errorMessageList;

  static void ShowOkDialog(Zuq::Engine::LocalizedString message, std::function<void()> onOk = {},
                           bool acquireLock = true);
  static Zuq::Engine::Routine ShowOkDialogRoutine(Zuq::Engine::LocalizedString message,
                                                  bool acquireLock = true);

  // The message shown: the caller's, or the one for the response's error code.
  static Zuq::Engine::LocalizedString MessageOf(const Arguments& arguments,
                                                const ErrorMessageList* list);

 protected:
  void OnWake() override;
  void OnDestroyed() override;

 private:
  std::function<void()> onOk_;
};

struct ErrorDialog {
  static constexpr const char* kTable = "SystemMessages";
  static constexpr const char* kClientErrorCommon = "ClientErrorCommon";

  // "SystemMessages"/"ClientErrorCommon".
  static void Show(std::function<void()> onOk = {}, bool acquireLock = true);
  // The entry of "SystemMessages" formatted with the arguments.
  static void Show(const std::string& tableEntry, std::function<void()> onOk,
                   std::vector<Zuq::Engine::FormatArgument> messageArguments,
                   bool acquireLock = true);
  // The text for the response's error code (none: "0-0000-00000").
  static void Show(ResponsePointer response, std::function<void()> onOk = {},
                   bool acquireLock = true);
  // False, showing nothing, for a present and successful response; otherwise Show and true.
  static bool ShowIfFailed(ResponsePointer response, std::function<void()> onOk = {},
                           bool acquireLock = true);

  static Zuq::Engine::Routine ShowRoutine(bool acquireLock = true);
  static Zuq::Engine::Routine ShowRoutine(std::string tableEntry,
                                          std::vector<Zuq::Engine::FormatArgument> messageArguments,
                                          bool acquireLock = true);
  static Zuq::Engine::Routine ShowRoutine(ResponsePointer response, bool acquireLock = true);
  // False and no routine for a successful response; otherwise true and ShowRoutine(response).
  static std::pair<bool, std::optional<Zuq::Engine::Routine>> ShowIfFailedRoutine(
      ResponsePointer response, bool acquireLock = true);
};

// The start-up layer's way to the error dialog.
class ErrorDialogHook : public IErrorDialogHook {
 public:
  Zuq::Engine::Routine ShowRoutine(std::shared_ptr<const Zuq::Comm::Response> response,
                                   bool lock) override;
};
// Sets ErrorDialogHook as the world's IErrorDialogHook service.
void InstallErrorDialogHook(Zuq::Engine::World& world);

}  // namespace Menus
