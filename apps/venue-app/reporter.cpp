#include "apps/venue-app/reporter.h"

#include <algorithm>
#include <chrono>

#include "app/startup/start_up_scene.h"
#include "engine/application.h"
#include "engine/ui/text.h"
#include "engine/web/web_view.h"
#include "engine/world.h"
#include "foundation/constants/message_scheme.h"
#include "foundation/settings/host_settings.h"
#include "menus/kit/menu_window.h"
#include "menus/menu/ok_dialog.h"
#include "startup/connect/connection_manager.h"
#include "startup/messaging/message_manager.h"
#include "startup/resource_gate/resource_gate.h"
#include "world/characters/other_player.h"

namespace Zuq::VenueApp {

std::int64_t Console::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Console::Line(const std::string& text) {
  const std::int64_t ms = NowMs() - startMs_;
  std::fprintf(out_, "[%6.2f] %s\n", static_cast<double>(ms) / 1000.0, text.c_str());
  std::fflush(out_);
}

void StopWatch::OnFrame() {
  const bool stopped = stop && stop->load(std::memory_order_relaxed);
  if (stopped || (end && std::chrono::steady_clock::now() >= *end)) world().RequestQuit();
}

std::string Reporter::WithoutQuery(const std::string& url) {
  return url.substr(0, url.find_first_of("?#"));
}

void Reporter::OnLateFrame() {
  WatchOutposts();
  WatchChat();
  PostToken();
  AnswerWindows();
  ReportPlayers();
  ReportApplication();
}

void Reporter::WatchOutposts() {
  for (auto* outpost : world().FindObjectsOfType<Scenes::StartUpSceneOutpost>(true)) {
    Zuq::Engine::Ref<Zuq::Engine::Object> ref(outpost);
    if (std::find(watchedOutposts_.begin(), watchedOutposts_.end(), ref) !=
        watchedOutposts_.end()) {
      continue;
    }
    watchedOutposts_.push_back(ref);
    outpost->onWorldEntered.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this), [this] {
      reachedWorld_ = true;
      const ConnectionManager* manager = ConnectionManager::Current();
      const auto& area = manager ? manager->CurrentAreaServerInfo() : std::nullopt;
      Print("in the world: area " + (area ? std::to_string(area->AreaId) : std::string("?")));
    });
  }
}

void Reporter::WatchChat() {
  if (chatWatched_) return;
  Messaging::MessageManager* messages = Messaging::MessageManager::Current();
  if (!messages) return;
  chatWatched_ = true;
  messages->onMessageReceived.Add(
      Zuq::Engine::Ref<Zuq::Engine::Object>(this),
      [this](const Messaging::ReceivedMessage& received) {
        const auto* text = dynamic_cast<const Messaging::TextMessage*>(received.Message.get());
        if (!text || !received.Sender) return;
        Print("chat from user " + std::to_string(received.Sender->UserId) + ": " + text->Text());
      });
}

void Reporter::PostToken() {
  if (!token || tokenPosted_) return;
  Scenes::StartUpSceneDirector* director = Scenes::StartUpSceneDirector::Current();
  Zuq::Engine::WebView* view = director ? director->webView.Get() : nullptr;
  if (!view || view->CurrentUrl().empty()) return;
  tokenPosted_ = true;
  Print("the login page shows; posting the token");
  view->PostMessage(std::string(Util::MessageScheme::DefaultScheme) + "://" +
                    Util::HostSettings::FormEncode(*token));
}

// A window is shown once it has lived through a whole frame: its texts are set in its first
// frame, which may come after this step of the frame it opened in.
bool Reporter::Settled(Zuq::Engine::SceneObject& window) {
  const Zuq::Engine::Ref<Zuq::Engine::SceneObject> ref(&window);
  for (const auto& [seen, frame] : seenWindows_) {
    if (seen == ref) return frame < world().Time().frameCount;
  }
  seenWindows_.emplace_back(ref, world().Time().frameCount);
  return false;
}

bool Reporter::Shown(Zuq::Engine::SceneObject& window) {
  const Zuq::Engine::Ref<Zuq::Engine::SceneObject> ref(&window);
  if (std::find(shownWindows_.begin(), shownWindows_.end(), ref) != shownWindows_.end()) {
    return true;
  }
  if (!Settled(window)) return true;
  shownWindows_.push_back(ref);
  return false;
}

void Reporter::AnswerWindows() {
  std::erase_if(shownWindows_, [](const auto& window) { return !window; });
  std::erase_if(seenWindows_, [](const auto& seen) { return !seen.first; });
  for (auto* dialog : world().FindObjectsOfType<Menus::OkDialogDirector>()) {
    const std::string text = dialog->messageText ? dialog->messageText->text() : "";
    // The message resolves in a later frame than the one the dialog opens in.
    if (text.empty() || Shown(dialog->sceneObject())) continue;
    Print("window " + std::string(Menus::OkDialogDirector::SceneName) + ": " + text);
    dialog->Submit();
  }
  for (auto* dialog : world().FindObjectsOfType<ConfirmationDialog>()) {
    if (Shown(dialog->sceneObject())) continue;
    auto* text = dialog->sceneObject().GetComponent<Zuq::Engine::Text>();
    Print("window " + dialog->sceneObject().Name() + ": " + (text ? text->text() : "") +
          (decline ? " -> no" : " -> yes"));
    decline ? dialog->Cancel() : dialog->Submit();
  }
  for (auto* dialog : world().FindObjectsOfType<DownloadProgressDialog>()) {
    if (Shown(dialog->sceneObject())) continue;
    auto* text = dialog->sceneObject().GetComponent<Zuq::Engine::Text>();
    Print("window " + dialog->sceneObject().Name() + ": " + (text ? text->text() : ""));
  }
  for (auto* window : world().FindObjectsOfType<Menus::MenuWindow>()) {
    if (dynamic_cast<Menus::OkDialogDirector*>(window) || Shown(window->sceneObject())) continue;
    Print("window " + window->sceneObject().Name());
  }
}

void Reporter::ReportPlayers() {
  for (auto* other : world().FindObjectsOfType<Scenes::Character::OtherPlayer>()) {
    const std::int64_t user = other->UserId();
    if (user != 0 && spawnedUsers_.insert(user).second) {
      Print("remote player spawned: user " + std::to_string(user));
    }
  }
}

void Reporter::ReportApplication() {
  auto& application = Zuq::Engine::Application::Of(world());
  const auto& urls = application.OpenedUrls();
  for (; urlsShown_ < urls.size(); ++urlsShown_) {
    Print("opened " + WithoutQuery(urls[urlsShown_]));
  }
  if (application.QuitRequested() && !quitShown_) {
    quitShown_ = true;
    Print("quit");
    world().RequestQuit();
  }
}

}  // namespace Zuq::VenueApp
