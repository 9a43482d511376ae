// The built-in texts and option lists of the settings windows: the string table
// "SettingsWindows" in English and Japanese, and one option list per selector, by name.

#include <nlohmann/json.hpp>

#include "engine/localization/localization.h"
#include "engine/world.h"
#include "menus/menu/menu_texts.h"
#include "menus/menu/setting_options.h"

namespace Menus {

namespace {

// Both locales' texts are registered under this one name. The JSON in kSettingOptions spells the
// same name out in its "table" fields, because a raw string literal can't take in the constant. A
// rename therefore has to be made in both places, or the captions, names and descriptions of the
// built-in lists would refer to a table that is not registered here.
constexpr const char* kSettingsWindowsTable = "SettingsWindows";

// The outer keys are the locale codes passed to AddTable. Inside a locale the object must stay
// flat, with text values: the dots belong to the entry's name and open no nesting, so
// "CameraSpeed.Slow" and "CameraSpeed.Slow.Description" are two sibling entries. The two locales
// hold the same set of names; a new entry goes into both, since each locale's table is built from
// its own object alone. Of a name written twice in one object, nlohmann::json keeps the last text.
constexpr const char* kSettingsWindowsTexts = R"json({
  "en": {
    "VolumeStep": "{0}",
    "BgmVolume.Caption": "Music",
    "BgmVolume.Description": "The volume of the background music.",
    "SeVolume.Caption": "Sound effects",
    "SeVolume.Description": "The volume of the sound effects.",
    "VideoVolume.Caption": "Video",
    "VideoVolume.Description": "The volume of the videos.",
    "Resolution.Caption": "Resolution",
    "Resolution.Description": "The size of the window.",
    "Resolution.1024x768": "1024 x 768",
    "Resolution.1152x864": "1152 x 864",
    "Resolution.1280x720": "1280 x 720",
    "Resolution.1280x768": "1280 x 768",
    "Resolution.1280x960": "1280 x 960",
    "Resolution.1280x1024": "1280 x 1024",
    "Resolution.1360x768": "1360 x 768",
    "Resolution.1366x768": "1366 x 768",
    "Resolution.1440x1080": "1440 x 1080",
    "Resolution.1600x900": "1600 x 900",
    "Resolution.1600x1000": "1600 x 1000",
    "Resolution.1600x1024": "1600 x 1024",
    "Resolution.1600x1200": "1600 x 1200",
    "Resolution.1680x1050": "1680 x 1050",
    "Resolution.1920x1080": "1920 x 1080",
    "Resolution.1920x1200": "1920 x 1200",
    "Resolution.2560x1080": "2560 x 1080",
    "Resolution.3440x1440": "3440 x 1440",
    "Quality.Caption": "Quality",
    "Quality.Description": "The quality of the graphics.",
    "Quality.Low": "Low",
    "Quality.Medium": "Medium",
    "Quality.High": "High",
    "WindowMode.Caption": "Window mode",
    "WindowMode.Description": "Full screen or a window.",
    "WindowMode.FullScreen": "Full screen",
    "WindowMode.Window": "Window",
    "FrameRate.Caption": "Frame rate",
    "FrameRate.Description": "Frames drawn per second.",
    "FrameRate.15": "15 fps",
    "FrameRate.20": "20 fps",
    "FrameRate.30": "30 fps",
    "FrameRate.60": "60 fps",
    "ControlType.Caption": "Layout",
    "ControlType.Description": "Which side the stamp and emote buttons are on.",
    "ControlType.StampLeftEmotionRight": "Stamps left, emotes right",
    "ControlType.EmotionLeftStampRight": "Emotes left, stamps right",
    "MouseCameraControlType.Caption": "Mouse camera",
    "MouseCameraControlType.Description": "When the mouse turns the camera.",
    "MouseCameraControlType.ButtonDown": "While a button is held",
    "MouseCameraControlType.Always": "Always",
    "CameraVerticalControlType.Caption": "Vertical camera",
    "CameraVerticalControlType.Description": "Whether the camera turns the other way.",
    "CameraVerticalControlType.Normal": "Normal",
    "CameraVerticalControlType.Reversed": "Reversed",
    "CameraHorizontalControlType.Caption": "Horizontal camera",
    "CameraHorizontalControlType.Description": "Whether the camera turns the other way.",
    "CameraHorizontalControlType.Normal": "Normal",
    "CameraHorizontalControlType.Reversed": "Reversed",
    "CameraSpeed.Caption": "Camera speed",
    "CameraSpeed.Description": "How fast the camera turns.",
    "CameraSpeed.Slow": "Slow",
    "CameraSpeed.Normal": "Normal",
    "CameraSpeed.Fast": "Fast",
    "CameraSpeed.Slow.Description": "The camera turns at half speed.",
    "CameraSpeed.Normal.Description": "The camera turns at normal speed.",
    "CameraSpeed.Fast.Description": "The camera turns at double speed.",
    "CameraFollowType.Caption": "Camera follow",
    "CameraFollowType.Description": "Whether the camera swings behind the player.",
    "CameraFollowType.Fixed": "Fixed direction",
    "CameraFollowType.Follow": "Follow",
    "Language.Caption": "Language",
    "Language.Description": "The language of the texts.",
    "Language.ja": "日本語",
    "Language.en": "English"
  },
  "ja": {
    "VolumeStep": "{0}",
    "BgmVolume.Caption": "BGM",
    "BgmVolume.Description": "BGMの音量を設定します。",
    "SeVolume.Caption": "効果音",
    "SeVolume.Description": "効果音の音量を設定します。",
    "VideoVolume.Caption": "動画",
    "VideoVolume.Description": "動画の音量を設定します。",
    "Resolution.Caption": "解像度",
    "Resolution.Description": "ウィンドウの大きさを設定します。",
    "Resolution.1024x768": "1024 x 768",
    "Resolution.1152x864": "1152 x 864",
    "Resolution.1280x720": "1280 x 720",
    "Resolution.1280x768": "1280 x 768",
    "Resolution.1280x960": "1280 x 960",
    "Resolution.1280x1024": "1280 x 1024",
    "Resolution.1360x768": "1360 x 768",
    "Resolution.1366x768": "1366 x 768",
    "Resolution.1440x1080": "1440 x 1080",
    "Resolution.1600x900": "1600 x 900",
    "Resolution.1600x1000": "1600 x 1000",
    "Resolution.1600x1024": "1600 x 1024",
    "Resolution.1600x1200": "1600 x 1200",
    "Resolution.1680x1050": "1680 x 1050",
    "Resolution.1920x1080": "1920 x 1080",
    "Resolution.1920x1200": "1920 x 1200",
    "Resolution.2560x1080": "2560 x 1080",
    "Resolution.3440x1440": "3440 x 1440",
    "Quality.Caption": "画質",
    "Quality.Description": "グラフィックの品質を設定します。",
    "Quality.Low": "低",
    "Quality.Medium": "中",
    "Quality.High": "高",
    "WindowMode.Caption": "表示モード",
    "WindowMode.Description": "フルスクリーンかウィンドウかを設定します。",
    "WindowMode.FullScreen": "フルスクリーン",
    "WindowMode.Window": "ウィンドウ",
    "FrameRate.Caption": "フレームレート",
    "FrameRate.Description": "1秒あたりの描画回数を設定します。",
    "FrameRate.15": "15 fps",
    "FrameRate.20": "20 fps",
    "FrameRate.30": "30 fps",
    "FrameRate.60": "60 fps",
    "ControlType.Caption": "ボタン配置",
    "ControlType.Description": "スタンプとエモートのボタンの配置を設定します。",
    "ControlType.StampLeftEmotionRight": "スタンプ左・エモート右",
    "ControlType.EmotionLeftStampRight": "エモート左・スタンプ右",
    "MouseCameraControlType.Caption": "マウスでのカメラ操作",
    "MouseCameraControlType.Description": "マウスでカメラを操作する方法を設定します。",
    "MouseCameraControlType.ButtonDown": "ボタンを押している間",
    "MouseCameraControlType.Always": "常に",
    "CameraVerticalControlType.Caption": "カメラの上下操作",
    "CameraVerticalControlType.Description": "カメラの操作方向を反転するかを設定します。",
    "CameraVerticalControlType.Normal": "通常",
    "CameraVerticalControlType.Reversed": "反転",
    "CameraHorizontalControlType.Caption": "カメラの左右操作",
    "CameraHorizontalControlType.Description": "カメラの操作方向を反転するかを設定します。",
    "CameraHorizontalControlType.Normal": "通常",
    "CameraHorizontalControlType.Reversed": "反転",
    "CameraSpeed.Caption": "カメラの速度",
    "CameraSpeed.Description": "カメラが回転する速さを設定します。",
    "CameraSpeed.Slow": "遅い",
    "CameraSpeed.Normal": "普通",
    "CameraSpeed.Fast": "速い",
    "CameraSpeed.Slow.Description": "カメラが半分の速さで回転します。",
    "CameraSpeed.Normal.Description": "カメラが普通の速さで回転します。",
    "CameraSpeed.Fast.Description": "カメラが倍の速さで回転します。",
    "CameraFollowType.Caption": "カメラの追従",
    "CameraFollowType.Description": "カメラがプレイヤーの後ろに回り込むかを設定します。",
    "CameraFollowType.Fixed": "向きを固定",
    "CameraFollowType.Follow": "追従する",
    "Language.Caption": "言語",
    "Language.Description": "表示する言語を設定します。",
    "Language.ja": "日本語",
    "Language.en": "English"
  }
})json";

// The entries the window templates name; the language list in the order of the locales.
constexpr const char* kSettingOptions = R"json({
  "BgmVolume": {
    "kind": "serial",
    "caption": {"table": "SettingsWindows", "entry": "BgmVolume.Caption"},
    "description": {"table": "SettingsWindows", "entry": "BgmVolume.Description"},
    "countOfAllItems": 11,
    "itemTemplate": {"name": {"table": "SettingsWindows", "entry": "VolumeStep"}},
    "format": "Number",
    "indexOffset": -1
  },
  "SeVolume": {
    "kind": "serial",
    "caption": {"table": "SettingsWindows", "entry": "SeVolume.Caption"},
    "description": {"table": "SettingsWindows", "entry": "SeVolume.Description"},
    "countOfAllItems": 11,
    "itemTemplate": {"name": {"table": "SettingsWindows", "entry": "VolumeStep"}},
    "format": "Number",
    "indexOffset": -1
  },
  "VideoVolume": {
    "kind": "serial",
    "caption": {"table": "SettingsWindows", "entry": "VideoVolume.Caption"},
    "description": {"table": "SettingsWindows", "entry": "VideoVolume.Description"},
    "countOfAllItems": 11,
    "itemTemplate": {"name": {"table": "SettingsWindows", "entry": "VolumeStep"}},
    "format": "Number",
    "indexOffset": -1
  },
  "Resolution": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "Resolution.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1024x768"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1152x864"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1280x720"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1280x768"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1280x960"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1280x1024"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1360x768"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1366x768"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1440x1080"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1600x900"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1600x1000"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1600x1024"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1600x1200"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1680x1050"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1920x1080"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.1920x1200"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.2560x1080"}},
      {"name": {"table": "SettingsWindows", "entry": "Resolution.3440x1440"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "Resolution.Description"}
  },
  "Quality": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "Quality.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "Quality.Low"}},
      {"name": {"table": "SettingsWindows", "entry": "Quality.Medium"}},
      {"name": {"table": "SettingsWindows", "entry": "Quality.High"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "Quality.Description"}
  },
  "WindowMode": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "WindowMode.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "WindowMode.FullScreen"}},
      {"name": {"table": "SettingsWindows", "entry": "WindowMode.Window"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "WindowMode.Description"}
  },
  "FrameRate": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "FrameRate.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "FrameRate.15"}},
      {"name": {"table": "SettingsWindows", "entry": "FrameRate.20"}},
      {"name": {"table": "SettingsWindows", "entry": "FrameRate.30"}},
      {"name": {"table": "SettingsWindows", "entry": "FrameRate.60"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "FrameRate.Description"}
  },
  "ControlType": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "ControlType.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "ControlType.StampLeftEmotionRight"}},
      {"name": {"table": "SettingsWindows", "entry": "ControlType.EmotionLeftStampRight"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "ControlType.Description"}
  },
  "MouseCameraControlType": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "MouseCameraControlType.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "MouseCameraControlType.ButtonDown"}},
      {"name": {"table": "SettingsWindows", "entry": "MouseCameraControlType.Always"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "MouseCameraControlType.Description"}
  },
  "CameraVerticalControlType": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "CameraVerticalControlType.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "CameraVerticalControlType.Normal"}},
      {"name": {"table": "SettingsWindows", "entry": "CameraVerticalControlType.Reversed"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "CameraVerticalControlType.Description"}
  },
  "CameraHorizontalControlType": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "CameraHorizontalControlType.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "CameraHorizontalControlType.Normal"}},
      {"name": {"table": "SettingsWindows", "entry": "CameraHorizontalControlType.Reversed"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "CameraHorizontalControlType.Description"}
  },
  "CameraSpeed": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "CameraSpeed.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "CameraSpeed.Slow"}, "description": {"table": "SettingsWindows", "entry": "CameraSpeed.Slow.Description"}},
      {"name": {"table": "SettingsWindows", "entry": "CameraSpeed.Normal"}, "description": {"table": "SettingsWindows", "entry": "CameraSpeed.Normal.Description"}},
      {"name": {"table": "SettingsWindows", "entry": "CameraSpeed.Fast"}, "description": {"table": "SettingsWindows", "entry": "CameraSpeed.Fast.Description"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "CameraSpeed.Description"}
  },
  "CameraFollowType": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "CameraFollowType.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "CameraFollowType.Fixed"}},
      {"name": {"table": "SettingsWindows", "entry": "CameraFollowType.Follow"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "CameraFollowType.Description"}
  },
  "Language": {
    "kind": "individual",
    "caption": {"table": "SettingsWindows", "entry": "Language.Caption"},
    "items": [
      {"name": {"table": "SettingsWindows", "entry": "Language.ja"}},
      {"name": {"table": "SettingsWindows", "entry": "Language.en"}}
    ],
    "description": {"table": "SettingsWindows", "entry": "Language.Description"}
  }
})json";

}  // namespace

// Turns the embedded texts into one string table per locale: "en" and "ja" each become a table
// called "SettingsWindows" holding that locale's entries. A further language needs no change to
// this code, just another outer key in the JSON with the same entry names. The option lists refer
// to these entries by table and name, so an entry renamed here must be renamed in kSettingOptions
// too. The tables are added to the given localization, and nothing is kept between calls.
void AddSettingsWindowStringTables(Zuq::Engine::Localization& localization) {
  // The text is parsed anew on each call and the parsed tree is dropped on return. A syntax
  // mistake made while editing the literal is not caught by the compiler; it shows up here as
  // nlohmann::json's parse_error, before the first table has been added, so then neither language
  // gets its texts.
  const nlohmann::json locales = nlohmann::json::parse(kSettingsWindowsTexts);
  // An iterator loop and not a range-based one, because the locale code is the key of the member
  // and a range-based loop over a json object hands out just the values. The default json object
  // is sorted by key, so "en" is added before "ja" whatever their order in the literal.
  for (auto locale = locales.begin(); locale != locales.end(); ++locale) {
    // The conversion to a map of strings demands that the locale's value is an object whose
    // members are strings. A number or a nested object among the texts throws nlohmann::json's
    // type_error; as the locales are added one after the other, a mistake in "ja" is met after
    // "en" has already been added. The transparent std::less<> lets a map of this type be searched
    // by a string_view without building a std::string first.
    localization.AddTable(locale.key(), kSettingsWindowsTable,
                          locale->get<std::map<std::string, std::string, std::less<>>>());
  }
}

// Gives the option list of a selector by name and loads it on first use. The name is looked up
// first among the world's loaded lists, then among the outer keys of kSettingOptions, where it
// must match exactly, upper and lower case included: "BgmVolume" is found, "bgmVolume" is not. The
// first request for a built-in list parses and loads it; a later one for the same world returns
// the list already loaded. The result is null when neither place knows the name, so the caller has
// to check it. Errors raised by Load pass through to the caller.
SettingOptions* BuiltInSettingOptions(Zuq::Engine::World& world, std::string_view name) {
  // Looking here first keeps a list from being parsed and loaded again under the same name at each
  // request, and gives selectors that ask for the same name the same list. It also means that a
  // list loaded earlier under a built-in name takes precedence over the built-in one, and that a
  // loaded list is returned even when its name does not occur in kSettingOptions.
  if (SettingOptions* loaded = SettingOptions::Find(world, name)) return loaded;
  // Reached just when the name is not loaded yet, so the cost of parsing falls on the first
  // request for a list. The whole text is parsed to pick out one list: a syntax mistake in
  // "Language" would also stop "BgmVolume" from loading, with nlohmann::json's parse_error. A
  // mistake in the content of a list, such as an unknown "kind", affects that list alone, because
  // the others are not handed to Load.
  const nlohmann::json lists = nlohmann::json::parse(kSettingOptions);
  // find reports a missing key through end(), which the next line turns into null. Looking up a
  // missing key with operator[] on a const json object would be undefined behaviour, and at()
  // would throw, so neither can stand in for it.
  auto list = lists.find(name);
  // An unknown name is an ordinary outcome and not an error: nothing is loaded, logged or thrown.
  // A later call with the same name can still succeed, once a list has been loaded into the world
  // under that name.
  if (list == lists.end()) return nullptr;
  // The list is stored under the requested name, which is what lets Find return it next time. The
  // three volume lists are serial, with 11 entries and an offset of -1. For entry 0, n is 0 - 1 =
  // -1 and the Number label is n + 1 = 0; for entry 10 it is 10, so the "{0}" of VolumeStep reads
  // 0 to 10. The sound window counts on this: 11 options give it a top step of 10. If Load refuses
  // a list, nothing is stored, and the next request parses and tries again.
  return &SettingOptions::Load(world, std::string(name), *list);
}

}  // namespace Menus
