#pragma once

// The revision of the build: shown in the in-app web view's user agent and on screens that bind
// it. The revision lives in a settings asset loaded with the build.

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "foundation/core/singleton_asset.h"

namespace Util {

struct GitRevisionHash {
  std::string value;  // the full revision hash

  bool IsValid() const { return !value.empty(); }
  // The value, or "Revision Unknown" when empty.
  std::string FullValue() const;
  // The first 8 characters (the whole value when shorter), or "Unknown" when empty.
  std::string ShortValue() const;
};

class GitRevisionHashAsset : public SingletonAsset<GitRevisionHashAsset> {
 public:
  GitRevisionHash value;
};

// Raises setterFull with the registered revision's full value, then setterShort with its short
// value, in its first frame (when a revision asset is registered).
class GitRevisionHashSetter : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Event<const std::string&> setterFull;
  Zuq::Engine::Event<const std::string&> setterShort;

 protected:
  void OnFirstFrame() override;
};

}  // namespace Util
