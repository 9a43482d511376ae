#pragma once

// Replacing a file so that a crash leaves the old contents or the new, never a torn file: the
// data is written and synced to a temporary file beside it, renamed over it, and the rename made
// durable by syncing the folder.

#include <sys/types.h>
#include <filesystem>
#include <string>
#include <string_view>

namespace Zuq::Engine {

// Whether `text` names a file in a folder and nothing else: [A-Za-z0-9._-], not "." or "..".
bool IsPlainFileName(std::string_view text);

// False, with `error` set, when any step failed (the temporary file is then removed). The new
// file has `mode` (before the umask).
bool ReplaceFileAtomically(const std::filesystem::path& path, const std::string& data, mode_t mode,
                           std::string& error);

}  // namespace Zuq::Engine
