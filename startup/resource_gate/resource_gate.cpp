/*
 * Makes sure the content behind a key is on the device: it cleans the cache, asks for the download
 * size, lets the player agree, downloads, and offers another try after a failure. GateRoutine
 * drives this and waits on the futures of the two dialogs, which OpenRoutine opens. A dialog
 * completes its future when it is destroyed, so closing it in any way lets the gate go on. A
 * routine that ends without completing its future leaves the default answer, false for the gate
 * and the confirmations.
 */
#include "startup/resource_gate/resource_gate.h"

#include <filesystem>
#include <map>

#include "engine/application.h"
#include "engine/assets/asset_catalog.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "foundation/async/run_as_future.h"
#include "foundation/input/control_input_manager.h"

namespace {

using Zuq::Engine::FormatArgument;

// Has to match the prefix that AddGateWindow puts in the template keys, since the dialogs are
// opened by this prefix plus their name.
constexpr const char* kPrefix = "ResourceGate/";

// Counts 1024 * 1024 bytes as one megabyte. The conversion to float comes first, so fractions
// survive: 1572864 bytes give 1.5.
float Megabytes(std::uint64_t bytes) {
  return static_cast<float>(bytes) / 1024.0f / 1024.0f;
}

// Holds the future by reference, so the caller has to keep it alive until this ends. GateRoutine
// and OpenRoutine do so by awaiting it with a local of their own. A future that is already
// complete costs no frame.
template <class T>
Zuq::Engine::Routine UntilComplete(const Util::Future<T>& future) {
  while (!future.IsComplete()) co_await Zuq::Engine::NextFrame{};
}

// The bundles the catalogue names now, by name, with their current hashes.
std::map<std::string, std::string> BundleMap(Zuq::Engine::World& world) {
  Zuq::Engine::BundleCatalog& catalog = Zuq::Engine::BundleCatalog::Of(world);
  std::map<std::string, std::string> map;
  for (const std::string& key : catalog.Keys()) {
    for (const Zuq::Engine::RemoteBundle& bundle : *catalog.Dependencies(key)) {
      // A skipped bundle is missing from the map, so CleanCache treats a cache folder of that name
      // as stale.
      if (!Zuq::Engine::IsPlainFileName(bundle.name) ||
          !Zuq::Engine::IsPlainFileName(bundle.hash)) {
        world.Log().Warning("バンドル名またはハッシュが無効なため飛ばしました: " + key);
        continue;
      }
      // Several keys can share a bundle. It gets one entry, and the hash read last wins.
      map[bundle.name] = bundle.hash;
    }
  }
  return map;
}

// Removes the versions and folders the map does not name; an empty map removes nothing, so a
// catalogue that is not loaded never wipes the cache.
void CleanCache(Zuq::Engine::World& world, const std::map<std::string, std::string>& map) {
  Zuq::Engine::BundleCatalog& catalog = Zuq::Engine::BundleCatalog::Of(world);
  if (map.empty()) return;
  // Old versions of the bundles still in use go first; the folders of bundles no longer named
  // follow below.
  for (const auto& [name, hash] : map) catalog.ClearOtherCachedVersions(name, hash);
  std::error_code error;
  const std::filesystem::path& folder = catalog.CacheFolder();
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
  // Collected first and removed after the loop, because deleting entries during the walk would
  // change the folder under the iterator.
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_directory(error) && !map.contains(entry.path().filename().string())) {
      stale.push_back(entry.path());
    }
  }
  for (const auto& path : stale) std::filesystem::remove_all(path, error);
}

// The future and key are taken by value so that they live in the routine's frame across its waits.
// The future is only ever completed with true; every other way out is a plain return that leaves
// the default false.
Zuq::Engine::Routine GateRoutine(Util::FutureInternal<bool> future, std::string key) {
  Zuq::Engine::World& world = Zuq::Engine::World::Current();
  Zuq::Engine::BundleCatalog& catalog = Zuq::Engine::BundleCatalog::Of(world);
  std::map<std::string, std::string> map = BundleMap(world);
  while (!catalog.IsCacheReady()) co_await Zuq::Engine::NextFrame{};
  // Cleaning comes before the size query, so the size is asked for with the stale bundles already
  // gone.
  CleanCache(world, map);
  // Each pass asks for the size anew, so a retry confirms the amount needed at that moment and
  // starts a new download. If the size has become 0 by then, the gate succeeds without asking.
  for (;;) {
    Zuq::Engine::AsyncOperation<std::uint64_t> size = catalog.GetDownloadSizeAsync(key);
    while (!size.IsDone()) co_await Zuq::Engine::NextFrame{};
    if (!size.Succeeded()) {
      world.Log().Warning("ダウンロードサイズを取得できませんでした: " + size.Error());
      co_return;
    }
    if (size.Result() == 0) {
      future.Complete(true);
      co_return;
    }
    Util::Future<bool> agreed = ConfirmationDialog::ShowAsFuture(
        "DownloadConfirmationDialog",
        {FormatArgument(static_cast<double>(Megabytes(size.Result())))});
    co_await UntilComplete(agreed);
    // A window that could not open also answers false, so nothing is downloaded without the
    // player's consent.
    if (!agreed.Result()) co_return;
    Zuq::Engine::AsyncOperation<bool> download = catalog.DownloadDependenciesAsync(key);
    Util::Future<> shown = DownloadProgressDialog::ShowAsFuture(size.Result(), download);
    co_await UntilComplete(shown);
    // A dialog that could not open leaves the download running: it still has to end.
    while (!download.IsDone()) co_await Zuq::Engine::NextFrame{};
    // The outcome and the error text are read before the release, as the handle is given up there
    // whether the download succeeded or not.
    bool succeeded = download.Succeeded();
    if (!succeeded) world.Log().Warning("ダウンロードに失敗しました: " + download.Error());
    catalog.Release(download);
    if (succeeded) {
      future.Complete(true);
      co_return;
    }
    Util::Future<bool> retry = ConfirmationDialog::ShowAsFuture("RetryConfirmationDialog", {});
    co_await UntilComplete(retry);
    if (!retry.Result()) co_return;
  }
}

// Opens the window and then stays alive until the dialog completes the shared future, because
// ending earlier would settle it with the default answer. The parameters travel as std::any, so
// their type has to be exactly the one the dialog asks for in ArgumentAs.
template <class Dialog, class Parameters, class FutureT>
Zuq::Engine::Routine OpenRoutine(FutureT future, std::string windowName, Parameters parameters) {
  Util::UiLayerManager* layers = Util::UiLayerManager::Singleton();
  if (!layers) co_return;
  auto opened =
      layers->OpenAsFuture<Dialog>(Util::Constants::UiLayerCategory::Menus, kPrefix + windowName,
                                   std::any(std::move(parameters)), {}, true);
  co_await UntilComplete(opened);
  if (!opened.Result()) co_return;  // the default answer
  while (!future.IsComplete()) co_await Zuq::Engine::NextFrame{};
}

}  // namespace

// ---------------------------------------------------------------- text

void LocalizedTextSetter::OnWake() {
  // Falls back to the default language, and with no entry for that either, nothing is ever raised.
  // currentEntry_ points into entries, so the list must not be changed after this. The text raised
  // here still has its placeholders unfilled.
  currentEntry_ = FindEntry(Zuq::Engine::Application::Of(world()).systemLanguage);
  if (!currentEntry_) currentEntry_ = FindEntry(DefaultLanguage);
  if (currentEntry_) text.Raise(currentEntry_->text);
}

void LocalizedTextSetter::UpdateArguments(std::span<const FormatArgument> arguments) {
  // Formats the stored template and not the text on show, so the placeholders are still there for
  // the next call.
  if (currentEntry_) text.Raise(Zuq::Engine::SmartFormat(currentEntry_->text, arguments));
}

const LocalizedTextSetter::Entry* LocalizedTextSetter::FindEntry(
    Zuq::Engine::SystemLanguage language) const {
  for (const Entry& entry : entries) {
    if (entry.language == language) return &entry;
  }
  return nullptr;
}

// ---------------------------------------------------------------- confirmation

Util::Future<bool> ConfirmationDialog::ShowAsFuture(std::string windowName,
                                                    std::vector<FormatArgument> arguments) {
  return Util::RunAsFuture(
      nullptr, false,
      [windowName = std::move(windowName),
       arguments = std::move(arguments)](Util::FutureInternal<bool> future) mutable {
        return OpenRoutine<ConfirmationDialog>(future, std::move(windowName),
                                               Parameters{future, std::move(arguments)});
      });
}

// Submit and Cancel only record the answer, and do so before the base class acts on the button.
// OnDestroyed delivers it.
void ConfirmationDialog::Submit() {
  futureResult_ = true;
  UiLayer::Submit();
}

void ConfirmationDialog::Cancel() {
  futureResult_ = false;
  UiLayer::Cancel();
}

void ConfirmationDialog::OnFirstFrame() {
  UiLayer::OnFirstFrame();
  const Parameters* parameters = ArgumentAs<Parameters>();
  if (parameters && messageSetter) messageSetter->UpdateArguments(parameters->MessageArguments);
}

// The one place where the dialog answers, whichever way it was closed. The check keeps a future
// that is already settled from being completed twice, and the answer goes out before the base
// class cleans up.
void ConfirmationDialog::OnDestroyed() {
  if (const Parameters* parameters = ArgumentAs<Parameters>()) {
    Util::FutureInternal<bool> future = parameters->FutureInternal;
    if (!future.IsComplete()) future.Complete(futureResult_);
  }
  UiLayer::OnDestroyed();
}

// ---------------------------------------------------------------- progress

Util::Future<> DownloadProgressDialog::ShowAsFuture(
    std::uint64_t totalDownloadSize, Zuq::Engine::AsyncOperation<bool> asyncOperationHandle) {
  return Util::RunAsFuture(
      nullptr, [totalDownloadSize, asyncOperationHandle](Util::FutureInternal<> future) {
        return OpenRoutine<DownloadProgressDialog>(
            future, "DownloadProgressDialog",
            Parameters{future, totalDownloadSize, asyncOperationHandle});
      });
}

void DownloadProgressDialog::OnFirstFrame() {
  UiLayer::OnFirstFrame();
  StartRoutine(Progress());
}

// Argument 0 is the total and argument 1 the amount loaded: with 10 MB at progress 0.25 the text
// gets 10 and 2.5. The text is refreshed twice a second, and Close leads to OnDestroyed, which
// completes the future.
Zuq::Engine::Routine DownloadProgressDialog::Progress() {
  const Parameters* parameters = ArgumentAs<Parameters>();
  if (!parameters) co_return;
  Zuq::Engine::AsyncOperation<bool> download = parameters->AsyncOperationHandle;
  const double total = Megabytes(parameters->TotalDownloadSize);
  std::vector<FormatArgument> arguments{total, 0.0};
  if (messageSetter) messageSetter->UpdateArguments(arguments);
  for (;;) {
    co_await Zuq::Engine::WaitSeconds{0.5};
    // A failure closes the dialog without another update; GateRoutine reads the error from its own
    // handle and offers the retry.
    if (download.IsDone() && !download.Succeeded()) break;
    bool finished = download.IsDone();
    arguments[1] = total * download.Progress();
    if (messageSetter) messageSetter->UpdateArguments(arguments);
    // The final figures stay up for another half second, so even a download that ends at once is
    // visible for about a second.
    if (finished) {
      co_await Zuq::Engine::WaitSeconds{0.5};
      break;
    }
  }
  Close();
}

void DownloadProgressDialog::OnDestroyed() {
  if (const Parameters* parameters = ArgumentAs<Parameters>()) {
    Util::FutureInternal<> future = parameters->FutureInternal;
    if (!future.IsComplete()) future.Complete();
  }
  UiLayer::OnDestroyed();
}

// ---------------------------------------------------------------- gate

Util::Future<bool> ResourceGate::EnsureResourceDownloadedAsFuture(std::string key) {
  // The key is copied into the routine's own parameter, so the routine does not depend on this
  // lambda staying alive.
  return Util::RunAsFuture(nullptr, false, [key = std::move(key)](Util::FutureInternal<bool> f) {
    return GateRoutine(f, key);
  });
}

// ---------------------------------------------------------------- window templates

namespace {

// The download gate's windows: a message in the device's language (English, Japanese) on a
// text widget, under the dialogs' control mode.
template <class Dialog>
void AddGateWindow(Zuq::Engine::AssetCatalog& catalog, const std::string& name, std::string english,
                   std::string japanese) {
  catalog.AddPrefab(Util::UiLayer::KeyOf("ResourceGate/" + name),
                    [english, japanese](Zuq::Engine::SceneObject& root) {
                      root.AddComponent<Zuq::Engine::RectTransform>();
                      root.AddComponent<Zuq::Engine::Canvas>();
                      root.AddComponent<Util::DialogControlModeApplier>();
                      auto& text = root.AddComponent<Zuq::Engine::Text>();
                      auto& setter = root.AddComponent<LocalizedTextSetter>();
                      setter.entries = {{Zuq::Engine::SystemLanguage::English, english},
                                        {Zuq::Engine::SystemLanguage::Japanese, japanese}};
                      root.AddComponent<Dialog>().messageSetter = &setter;
                      // The builder also runs for the template itself, which gets the components
                      // and entries but no listener. Each real window connects its setter to its
                      // own text widget, which is how UpdateArguments reaches the screen.
                      if (root.IsTemplate()) return;
                      setter.text.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(&text),
                                      [&text](const std::string& value) { text.SetText(value); });
                    });
}

}  // namespace

// The names have to equal those passed when the dialogs are shown. The placeholders follow the
// argument order of the callers: the confirmation gets the size as {0}, the retry gets no
// arguments, and the progress text prints {1}, the loaded amount, ahead of the total.
void RegisterResourceGateWindows(Zuq::Engine::AssetCatalog& catalog) {
  AddGateWindow<ConfirmationDialog>(catalog, "DownloadConfirmationDialog",
                                    "Download {0:F2} MB of additional content?",
                                    "追加コンテンツ {0:F2} MB をダウンロードしますか？");
  AddGateWindow<ConfirmationDialog>(catalog, "RetryConfirmationDialog",
                                    "The download failed. Try again?",
                                    "ダウンロードに失敗しました。再試行しますか？");
  AddGateWindow<DownloadProgressDialog>(catalog, "DownloadProgressDialog",
                                        "Downloading... ({1:F2} / {0:F2} MB)",
                                        "ダウンロード中…… ({1:F2} / {0:F2} MB)");
}
