#pragma once

// The display: the window's size and full-screen mode, and the build's graphics quality levels
// (an ordered list of names, one of them current). Read through Screen::Of(world) and
// QualitySettings::Of(world); a program sets what the platform reports, a test what it needs.
// Main thread only.

#include <string>
#include <vector>

namespace Zuq::Engine {

class World;

enum class FullScreenMode { ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed };

class Screen {
 public:
  static Screen& Of(World& world);

  int Width() const { return width_; }
  int Height() const { return height_; }
  FullScreenMode Mode() const { return mode_; }
  void SetResolution(int width, int height, FullScreenMode mode) {
    width_ = width;
    height_ = height;
    mode_ = mode;
  }
  void SetMode(FullScreenMode mode) { mode_ = mode; }

 private:
  int width_ = 1920;
  int height_ = 1080;
  FullScreenMode mode_ = FullScreenMode::Windowed;
};

class QualitySettings {
 public:
  static QualitySettings& Of(World& world);

  // The configured levels, in order; setting them keeps the current index.
  const std::vector<std::string>& Names() const { return names_; }
  void SetNames(std::vector<std::string> names) { names_ = std::move(names); }
  int Current() const { return current_; }
  // Any index is kept as given; a reader checks it against Names().
  void SetQualityLevel(int index) { current_ = index; }

 private:
  std::vector<std::string> names_{"Low", "Medium", "High"};
  int current_ = 2;
};

}  // namespace Zuq::Engine
