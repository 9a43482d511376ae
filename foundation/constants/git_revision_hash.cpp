/*
 * Supplies the build revision as text, in full or cut to its first eight characters, and passes
 * both forms to listeners.
 */
#include "foundation/constants/git_revision_hash.h"

namespace Util {

namespace {
constexpr std::size_t kShortLength = 8;
}

std::string GitRevisionHash::FullValue() const {
  return IsValid() ? value : "Revision Unknown";
}

std::string GitRevisionHash::ShortValue() const {
  return IsValid() ? value.substr(0, kShortLength) : "Unknown";
}

void GitRevisionHashSetter::OnFirstFrame() {
  const GitRevisionHashAsset* asset = GitRevisionHashAsset::Singleton();
  // Without an asset neither event is raised. An asset with an empty revision still raises both,
  // with the "Unknown" texts.
  if (!asset) return;
  setterFull.Raise(asset->value.FullValue());
  setterShort.Raise(asset->value.ShortValue());
}

}  // namespace Util
