/*
 * Queues routines and drives them from a single coroutine behind a black image. A request appends
 * its routine and overwrites the shared speeds; the coroutine is started when none runs, otherwise
 * the running one picks both up. Its outer loop covers one fade-out, a drain of the queue and one
 * fade-in, and repeats if the queue has filled again. The level kept here steers those loops,
 * while the image's alpha just follows it.
 */
#include "startup/fade/fade.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/world.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/ui/ui_layer.h"
#include "startup/audio/audio_manager.h"
#include "startup/fade/loading_icon_controller.h"

namespace Fading {

void Fade::StartFade(Zuq::Engine::Routine routine, float fadeOutSpeed, float fadeInSpeed,
                     float fadeOutSpeedForAudio, float fadeInSpeedForAudio) {
  Fade* fade = Singleton();
  if (!fade) return;  // the world is being torn down
  fade->Set(std::move(routine), fadeOutSpeed, fadeInSpeed, fadeOutSpeedForAudio,
            fadeInSpeedForAudio);
}

bool Fade::IsRunning() {
  // With no fade in the world the answer is false; a query is no reason to make one.
  const Fade* fade = Current();
  return fade && fade->IsMainRoutineRunning();
}

void Fade::OnWake() {
  // A duplicate placed in a scene goes with its object; never the shared object made on demand.
  destroyWithSceneObject = sceneObject().Name() != Util::SingletonSceneObject::kName;
  SingletonComponent::OnWake();
  // A duplicate stops here: without the return it would build a canvas of its own and be kept
  // across scene loads too.
  if (!IsRegistered()) return;
  if (!canvas || !image) BuildCanvas();
  canvas->sortingOrder = Util::SortingOrders::Fade;
  world().KeepAcrossSceneLoads(sceneObject());
  Apply(0);
  ShowCanvas(false);
}

void Fade::BuildCanvas() {
  auto& object = world().CreateObject("FadeCanvas", &transform());
  auto& rect = object.AddComponent<Zuq::Engine::RectTransform>();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  canvas = object.AddComponent<Zuq::Engine::Canvas>();
  auto& background = world().CreateObject("Background", &object.transform());
  auto& backgroundRect = background.AddComponent<Zuq::Engine::RectTransform>();
  backgroundRect.anchorMin = {0, 0};
  backgroundRect.anchorMax = {1, 1};
  image = background.AddComponent<Zuq::Engine::Image>();
  image->color = {0, 0, 0, 0};
  auto& icon = world().CreateObject("LoadingIcon", &object.transform());
  icon.AddComponent<Zuq::Engine::RectTransform>().sizeDelta = {64, 64};
  icon.AddComponent<Zuq::Engine::Image>();
  icon.SetActive(false);
  auto& controller = object.AddComponent<LoadingIconController>();
  controller.background = image;
  controller.loadingIcon = icon;
}

void Fade::Set(Zuq::Engine::Routine routine, float fadeOutSpeed, float fadeInSpeed,
               float fadeOutSpeedForAudio, float fadeInSpeedForAudio) {
  queue_.push_back(std::move(routine));
  fadeOutSpeed_ = fadeOutSpeed;
  fadeInSpeed_ = fadeInSpeed;
  fadeOutSpeedForAudio_ = fadeOutSpeedForAudio;
  fadeInSpeedForAudio_ = fadeInSpeedForAudio;
  // The routine has to be queued first: MainRoutine runs at once up to its first wait and would
  // end straight away on an empty queue.
  if (!currentRoutine_.IsRunning()) currentRoutine_ = StartRoutine(MainRoutine());
}

void Fade::ShowCanvas(bool shown) {
  if (auto* c = canvas.Get()) c->sceneObject().SetActive(shown);
}

void Fade::Apply(float level) {
  level_ = std::clamp(level, 0.0f, 1.0f);
  if (auto* i = image.Get()) i->color.a = level_;
}

Zuq::Engine::Routine Fade::MainRoutine() {
  ShowCanvas(true);
  // Switched off once per run and back on once at the end, however many times the screen fades out
  // again in between.
  if (auto* input = Util::ControlInputManager::Current()) input->SetIsMasterEnabled(false);
  if (auto* windows = Util::UiLayerManager::Current()) windows->CloseAll();
  Apply(0);
  while (!queue_.empty()) {
    if (fadeOutSpeedForAudio_ > 0) {
      if (auto* audio = Audio::AudioManager::Current()) audio->StartFade(fadeOutSpeedForAudio_, 0);
    }
    if (fadeOutSpeed_ > 0) {
      while (level_ < 1) {
        co_await Zuq::Engine::NextFrame{};
        // At speed 10 and 60 frames a second a step is 10/60, so black takes six steps, or seven
        // with rounding. The speed is read anew for the step, so a later request changes a
        // fade-out under way.
        Apply(level_ + fadeOutSpeed_ * world().Time().DeltaSeconds());
      }
    } else {
      Apply(1);
    }
    while (!queue_.empty()) {
      // Taken off the queue before it runs, so the queue holds waiting routines alone, and one
      // added meanwhile runs in the same black.
      Zuq::Engine::Routine routine = std::move(queue_.front());
      queue_.pop_front();
      try {
        co_await std::move(routine);
      } catch (const std::exception& e) {
        // One failed transition must not leave the screen black and input off.
        world().Log().Error(std::string("Fade: a routine behind the fade failed: ") + e.what());
      }
      co_await Zuq::Engine::NextFrame{};
    }
    if (fadeInSpeedForAudio_ > 0) {
      if (auto* audio = Audio::AudioManager::Current()) audio->StartFade(0, fadeInSpeedForAudio_);
    }
    if (fadeInSpeed_ > 0) {
      while (level_ > 0 && queue_.empty()) {
        co_await Zuq::Engine::NextFrame{};
        if (!queue_.empty()) break;  // a routine queued meanwhile: out again from here
        Apply(level_ - fadeInSpeed_ * world().Time().DeltaSeconds());
      }
    } else {
      Apply(0);
    }
  }
  if (auto* input = Util::ControlInputManager::Current()) input->SetIsMasterEnabled(true);
  ShowCanvas(false);
}

}  // namespace Fading
