// The screen fade on a 60 fps fake clock: speeds, queued routines, a request during the fade-in,
// the audio fade, the loading icon, and what becomes of windows and input behind the fade.

#include "startup/fade/fade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_components.h"
#include "engine/input/scripted_input.h"
#include "engine/world.h"
#include "foundation/input/additional_input_initializer.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/ui/ui_layer.h"
#include "startup/audio/audio_manager.h"
#include "startup/fade/loading_icon_controller.h"

namespace Fading {
namespace {

using Zuq::Engine::NextFrame;
using Zuq::Engine::Routine;

struct Fixture {
  // Declaration order matters: object is made from world, so world has to come first.
  Zuq::Engine::World world;
  Zuq::Engine::SceneObject& object = world.CreateObject("UI");
  Util::UiLayerManager* layers = nullptr;
  Util::ControlInputManager* input = nullptr;

  Fixture() {
    auto& system = Zuq::Engine::InputSystem::Install(
        world, std::make_unique<Zuq::Engine::ScriptedInputSource>());
    system.Mapper().Configure(Util::DefaultInputMap());
    object.AddComponent<Zuq::Engine::UiInputModule>();
    layers = &object.AddComponent<Util::UiLayerManager>();
    input = &object.AddComponent<Util::ControlInputManager>();
    for (bool dialog : {false, true}) {
      // The builder can run after this loop has moved on, so it takes dialog by value.
      Zuq::Engine::AssetCatalog::Of(world).AddPrefab(
          dialog ? "Window/Dialog" : "Window/Menu", [dialog](Zuq::Engine::SceneObject& root) {
            root.AddComponent<Zuq::Engine::RectTransform>();
            root.AddComponent<Zuq::Engine::Canvas>();
            if (dialog) {
              root.AddComponent<Util::ControlInputManager::DialogControlModeApplier>();
            } else {
              root.AddComponent<Util::ControlInputManager::UiControlModeApplier>();
            }
            root.AddComponent<Util::UiLayer>();
          });
    }
    world.Step();
  }

  // Valid once a request has made the fade: the pointer is not checked.
  Fade& TheFade() { return *Fade::Current(); }
  int Windows() { return static_cast<int>(world.FindObjectsOfType<Util::UiLayer>().size()); }
  // Frames until the condition holds, at most `limit`.
  int FramesUntil(const std::function<bool()>& done, int limit = 400) {
    // The condition is looked at after a step, so one that already holds gives 1, not 0. Running
    // out of frames gives -1, which fails the checks for more than 0.
    for (int frames = 1; frames <= limit; ++frames) {
      world.Step();
      if (done()) return frames;
    }
    return -1;
  }
};

// Ends without waiting, so the frames a test counts are the fade's own.
Routine Nothing() {
  co_return;
}

// Notes its name, the fade level and the master switch when it starts and ends, after waiting.
Routine Note(std::vector<std::string>& log, Fixture& f, std::string name, int frames) {
  // The body starts when the fade awaits it, not when the call is made. name is therefore a copy
  // kept in the coroutine, while log and f are references and must outlive the run.
  log.push_back(name + " starts at " + std::to_string(f.TheFade().Level()));
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  log.push_back(name + " ends at " + std::to_string(f.TheFade().Level()));
}

TEST(FadeTest, SpeedZeroIsBlackInTheRequestsFrameAndSpeedOneClearsInASecond) {
  Fixture f;
  EXPECT_FALSE(Fade::IsRunning());
  Fade::StartFade(Nothing(), 0, 1);
  Fade& fade = f.TheFade();
  EXPECT_TRUE(Fade::IsRunning());
  EXPECT_FLOAT_EQ(fade.image->color.a, 1.0f) << "black at once";
  EXPECT_TRUE(fade.canvas->sceneObject().ActiveInHierarchy());
  // Pins the value that OnWake takes from SortingOrders::Fade; changing the constant means
  // changing this line.
  EXPECT_EQ(fade.canvas->sortingOrder, 100);
  EXPECT_FALSE(f.input->IsMasterEnabled());
  // One frame passes after the routine, then 60 steps of 1/60 clear the screen: about 61 in all.
  const int frames = f.FramesUntil([&] { return fade.Level() <= 0; });
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 62);
  f.world.Step();
  EXPECT_FALSE(Fade::IsRunning());
  EXPECT_TRUE(f.input->IsMasterEnabled());
  EXPECT_FALSE(fade.canvas->sceneObject().ActiveInHierarchy());
}

TEST(FadeTest, SpeedTenIsBlackOnTheSixthOrSeventhFrame) {
  Fixture f;
  Fade::StartFade(Nothing(), 10, 1);
  // The request's own frame adds nothing: the first step comes after a frame's wait.
  EXPECT_FLOAT_EQ(f.TheFade().Level(), 0.0f);
  const int frames = f.FramesUntil([&] { return f.TheFade().Level() >= 1; });
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 7);
}

TEST(FadeTest, TwoRequestsInOneFrameRunInOrderBehindOneFadeWithTheLaterSpeeds) {
  Fixture f;
  std::vector<std::string> log;
  Fade::StartFade(Note(log, f, "a", 3), 1, 1);
  // The first request is still waiting for its first frame, so its speed of 1 has not yet moved
  // the level when 10 replaces it.
  Fade::StartFade(Note(log, f, "b", 3), 10, 5);
  EXPECT_EQ(f.TheFade().QueuedCount(), 2u);
  const int black = f.FramesUntil([&] { return f.TheFade().Level() >= 1; });
  EXPECT_LE(black, 7) << "the later fade-out speed applies";
  const int clear = f.FramesUntil([&] { return !Fade::IsRunning(); });
  // That b starts at full level shows that the screen did not begin to clear between the two.
  EXPECT_EQ(log, (std::vector<std::string>{"a starts at 1.000000", "a ends at 1.000000",
                                           "b starts at 1.000000", "b ends at 1.000000"}));
  // 3 + 1 + 3 + 1 frames of routines, then about 12 of fade-in at 5 a second.
  EXPECT_GE(clear, 19);
  EXPECT_LE(clear, 23);
}

TEST(FadeTest, ARequestDuringTheFadeInFadesOutAgainFromTheLevelReached) {
  Fixture f;
  std::vector<std::string> log;
  Fade::StartFade(Nothing(), 0, 1);
  ASSERT_GT(f.FramesUntil([&] { return f.TheFade().Level() <= 0.5f; }), 0);
  const float reached = f.TheFade().Level();
  Fade::StartFade(Note(log, f, "b", 0), 1, 1);
  f.world.StepFrames(2);  // the fade-in notices the request, then the fade-out goes on
  EXPECT_GT(f.TheFade().Level(), reached) << "out again, not on with the fade-in";
  // From about 0.5 the two frames above bring the level to about 0.517; the remaining 0.483 at
  // 1/60 a step takes 29 frames.
  const int black = f.FramesUntil([&] { return f.TheFade().Level() >= 1; });
  EXPECT_GE(black, 27);
  EXPECT_LE(black, 31);
  ASSERT_GT(f.FramesUntil([&] { return !Fade::IsRunning(); }), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"b starts at 1.000000", "b ends at 1.000000"}));
}

TEST(FadeTest, TheAudioFadesOutBeforeTheRoutinesAndBackInAfterThem) {
  Fixture f;
  auto& audio = f.world.CreateObject("Audio").AddComponent<Audio::AudioManager>();
  std::vector<float> biasDuringRoutine;
  // The coroutine reaches its captures through the closure, which therefore has a name and lives
  // to the end of the test.
  auto watch = [&]() -> Routine {
    // 40 frames outlast the audio fade-out, which at 2 a second takes 30, so the last samples are
    // taken in silence.
    for (int i = 0; i < 40; ++i) {
      co_await NextFrame{};
      biasDuringRoutine.push_back(audio.FadeVolumeBias());
    }
  };
  Fade::StartFade(watch(), 0, 0, 2, 3);
  EXPECT_TRUE(audio.IsFading());
  EXPECT_LE(f.FramesUntil([&] { return audio.FadeVolumeBias() <= 0; }), 32);
  ASSERT_GT(f.FramesUntil([&] { return !Fade::IsRunning(); }), 0);
  EXPECT_FLOAT_EQ(biasDuringRoutine.back(), 0.0f) << "the fade-out asks for no fade-in";
  // With a screen speed of 0 the run ends in the frame that asks for the audio fade-in, well
  // before that is through.
  EXPECT_LT(audio.FadeVolumeBias(), 1.0f);
  // At 3 a second the way from 0 to 1 takes 20 frames.
  const int back = f.FramesUntil([&] { return audio.FadeVolumeBias() >= 1; });
  EXPECT_GE(back, 17);
  EXPECT_LE(back, 22);
}

TEST(FadeTest, TheLoadingIconShowsAfterTheWaitAtFullBlackAndGoesAtTheFadeIn) {
  Fixture f;
  // The fixture comes as a parameter, not a capture: this closure is a temporary that is gone
  // after the statement, while the coroutine goes on for 60 frames.
  Fade::StartFade(
      [](Fixture& fx) -> Routine {
        for (int i = 0; i < 60; ++i) co_await NextFrame{};
        (void)fx;
      }(f),
      0, 1);
  auto* controller = f.TheFade().canvas->sceneObject().GetComponent<LoadingIconController>();
  ASSERT_NE(controller, nullptr);
  // Set before the first step, so the whole wait is measured against this value and not the
  // default second.
  controller->waitingTimeInSeconds = 0.5f;
  Zuq::Engine::SceneObject& icon = *controller->loadingIcon;
  // 30 frames of 1/60 make up the half second; rounding may ask for one more.
  const int shown = f.FramesUntil([&] { return icon.ActiveInHierarchy(); });
  EXPECT_GE(shown, 30);
  EXPECT_LE(shown, 31);
  const int gone = f.FramesUntil([&] { return !icon.ActiveInHierarchy(); });
  // 60 frames of the routine and one more, then the fade-in: the icon sees it the next frame.
  EXPECT_LT(f.TheFade().Level(), 1.0f);
  // The level first drops at about frame 62 and the icon came at 30 or 31, which leaves 31 or 32,
  // and one more if the controller looks before the fade moves.
  EXPECT_GE(gone, 31);
  EXPECT_LE(gone, 33);
}

TEST(FadeTest, WindowsCloseAndInputIsOffButADialogOpenedBehindTheFadeCanBeUsed) {
  Fixture f;
  auto menu = f.layers->OpenAsFuture<Util::UiLayer>("Menus", "Menu");
  // Opening may take some frames, and the window has to be there before the request for the fade
  // to close it.
  ASSERT_TRUE(f.world.StepUntil([&] { return menu.IsComplete(); }, 10));
  ASSERT_EQ(f.Windows(), 1);

  // A routine that opens no window: input stays off for its whole run.
  std::vector<bool> master;
  auto quiet = [&]() -> Routine {
    for (int i = 0; i < 5; ++i) {
      // Sampled before the wait, so the first value comes from the request's own frame, after the
      // switch went off.
      master.push_back(f.input->IsMasterEnabled());
      co_await NextFrame{};
    }
  };
  Fade::StartFade(quiet(), 0, 0);
  f.world.Step();
  EXPECT_EQ(f.Windows(), 0) << "windows open at the start are closed";
  ASSERT_GT(f.FramesUntil([&] { return !Fade::IsRunning(); }), 0);
  EXPECT_EQ(master, std::vector<bool>(5, false));
  EXPECT_TRUE(f.input->IsMasterEnabled());

  // A routine that asks the user: the dialog holds input on while it is open.
  std::vector<bool> withDialog;
  Util::UiLayer* dialog = nullptr;
  auto ask = [&]() -> Routine {
    // Opened from inside the routine, after the fade has closed the windows, so this one stays.
    auto opened = f.layers->OpenAsFuture<Util::UiLayer>("Menus", "Dialog");
    co_await opened;
    dialog = f.layers->UiLayerFocused();
    // Gives the dialog a frame to take its hold on input; the wait after Close lets that hold go
    // again.
    co_await NextFrame{};
    withDialog.push_back(f.input->IsMasterEnabled());
    dialog->Close();
    co_await NextFrame{};
    withDialog.push_back(f.input->IsMasterEnabled());
  };
  Fade::StartFade(ask(), 0, 0);
  ASSERT_GT(f.FramesUntil([&] { return !Fade::IsRunning(); }), 0);
  // The second value is false because the fade's own switch-off is still in force once the dialog
  // is gone.
  EXPECT_EQ(withDialog, (std::vector<bool>{true, false}));
  EXPECT_TRUE(f.input->IsMasterEnabled());

  // A dialog still open when the fade ends: input stays on once it closes.
  auto leave = [&]() -> Routine {
    auto opened = f.layers->OpenAsFuture<Util::UiLayer>("Menus", "Dialog");
    co_await opened;
    dialog = f.layers->UiLayerFocused();
  };
  Fade::StartFade(leave(), 0, 0);
  ASSERT_GT(f.FramesUntil([&] { return !Fade::IsRunning(); }), 0);
  ASSERT_NE(dialog, nullptr);
  // The fade has given back its own switch-off by now, so closing must take away the dialog's hold
  // and no more.
  dialog->Close();
  f.world.StepFrames(2);
  EXPECT_TRUE(f.input->IsMasterEnabled());
}

TEST(FadeTest, AFailingRoutineDoesNotLeaveTheScreenBlack) {
  Fixture f;
  auto failing = []() -> Routine {
    // The wait moves the throw to a later frame, so the error comes out of a resumed routine and
    // not out of the call that queued it.
    co_await NextFrame{};
    throw std::runtime_error("no world to move to");
  };
  Fade::StartFade(failing(), 0, 0);
  ASSERT_GT(f.FramesUntil([&] { return !Fade::IsRunning(); }), 0);
  EXPECT_TRUE(f.input->IsMasterEnabled());
  // The logged line has the fade's own words before the exception's text, so a part of it is
  // matched.
  EXPECT_TRUE(f.world.Log().Contains(Zuq::Engine::LogLevel::Error, "no world to move to"));
}

TEST(FadeTest, ThePersistentSingletonOutlivesSceneLoadsAndADuplicateGoes) {
  Fixture f;
  Fade::StartFade(Nothing(), 0, 0);
  Fade* fade = Fade::Current();
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> duplicate = f.world.CreateObject("SceneFade");
  // This object's name differs from the shared one's, which marks the component to take its object
  // with it; the reference turns empty once that has happened.
  duplicate->AddComponent<Fade>();
  f.world.Step();
  EXPECT_FALSE(duplicate) << "a duplicate goes with its object";
  EXPECT_EQ(Fade::Current(), fade);
  // Being in the kept scene is what lets the fade outlive a scene load.
  EXPECT_EQ(&fade->sceneObject().scene(), &f.world.Scenes().KeptScene());
}

}  // namespace
}  // namespace Fading
