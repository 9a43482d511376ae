/*
 * Writes the new contents to a temporary file next to the target and renames it over the target,
 * and checks that a name is made only of a small ASCII set. `ok` carries the state through the
 * replacement: after the first failure the later steps are skipped, except that the descriptor is
 * still closed, and the temporary file is unlinked.
 */
#include "engine/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Zuq::Engine {

namespace {

// Reads errno, so call it right after the failing call, before close or unlink can overwrite it.
std::string Errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// write may take fewer bytes than asked: if it takes 4 of 10, the next call gets p + 4 and 6.
// Empty data succeeds without a call.
bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// No slash passes, so an accepted name cannot lead into another folder.
bool IsPlainFileName(std::string_view text) {
  if (text.empty() || text == "." || text == "..") return false;
  for (char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

bool ReplaceFileAtomically(const std::filesystem::path& path, const std::string& data, mode_t mode,
                           std::string& error) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) {
    error = Errno("cannot create the temporary file");
    return false;
  }
  // A temporary file left by an earlier run keeps its old mode through O_TRUNC.
  bool ok = ::fchmod(fd, mode) == 0;
  if (!ok) error = Errno("cannot set the temporary file's mode");
  // The sync comes before the rename, so the target's name never points at data still waiting to
  // be written out.
  if (ok && !(WriteAll(fd, data) && ::fsync(fd) == 0)) {
    ok = false;
    error = Errno("cannot write the temporary file");
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = Errno("cannot close the temporary file");
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = Errno("cannot replace the file");
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  std::filesystem::path dir = path.parent_path();
  // A bare file name has an empty parent path, which open would refuse.
  if (dir.empty()) dir = ".";
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace Zuq::Engine
