#pragma once

// The download gate: before the world, the content bundles behind a catalogue key must be on the
// device. The gate cleans the bundle cache of versions and folders the catalogue no longer names,
// asks how much is missing, asks the user to agree to a download when anything is, shows its
// progress and offers a retry when it fails. The dialogs are windows of the "Menus" category
// ("ResourceGate/DownloadConfirmationDialog", "ResourceGate/RetryConfirmationDialog",
// "ResourceGate/DownloadProgressDialog"). Main thread only.

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/bundle_catalog.h"
#include "engine/event.h"
#include "engine/localization/smart_format.h"
#include "engine/localization/system_language.h"
#include "foundation/async/future.h"
#include "foundation/ui/ui_layer.h"

// A text widget's text in the device's language (English when the device's has no entry),
// formatted with arguments ({0} first).
class LocalizedTextSetter : public Zuq::Engine::Component {
 public:
  static constexpr Zuq::Engine::SystemLanguage DefaultLanguage =
      Zuq::Engine::SystemLanguage::English;
  struct Entry {
    Zuq::Engine::SystemLanguage language = DefaultLanguage;
    std::string text;
  };
  using TextAction = Zuq::Engine::Event<const std::string&>;

  std::vector<Entry> entries;
  TextAction text;

  void UpdateArguments(std::span<const Zuq::Engine::FormatArgument> arguments);
  // The first entry of `language`, or none.
  const Entry* FindEntry(Zuq::Engine::SystemLanguage language) const;

 protected:
  void OnWake() override;

 private:
  const Entry* currentEntry_ = nullptr;
};

class ConfirmationDialog : public Util::UiLayer {
 public:
  struct Parameters {
    Util::FutureInternal<bool> FutureInternal;
    std::vector<Zuq::Engine::FormatArgument> MessageArguments;
  };

  Zuq::Engine::Ref<LocalizedTextSetter> messageSetter;

  // True when the user submitted; false when the dialog was cancelled, destroyed, or could not
  // be opened (its category busy with another window).
  static Util::Future<bool> ShowAsFuture(std::string windowName,
                                         std::vector<Zuq::Engine::FormatArgument> arguments);

  void Submit() override;
  void Cancel() override;

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  bool futureResult_ = false;
};

class DownloadProgressDialog : public Util::UiLayer {
 public:
  struct Parameters {
    Util::FutureInternal<> FutureInternal;
    std::uint64_t TotalDownloadSize = 0;
    Zuq::Engine::AsyncOperation<bool> AsyncOperationHandle;
  };

  Zuq::Engine::Ref<LocalizedTextSetter> messageSetter;

  // Completes when the dialog is gone (at once when it could not be opened).
  static Util::Future<> ShowAsFuture(std::uint64_t totalDownloadSize,
                                     Zuq::Engine::AsyncOperation<bool> asyncOperationHandle);

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  Zuq::Engine::Routine Progress();
};

class ResourceGate {
 public:
  ResourceGate() = delete;
  // True when everything behind `key` is present (after a download the user agreed to).
  static Util::Future<bool> EnsureResourceDownloadedAsFuture(std::string key);
};

namespace Zuq::Engine {
class AssetCatalog;
}

// Registers the gate's three windows under their keys: a message in the device's language
// (English, Japanese) on a text widget, under the dialogs' control mode.
void RegisterResourceGateWindows(Zuq::Engine::AssetCatalog& catalog);
