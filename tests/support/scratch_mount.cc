/*
 * Gives a test its own tmpfs, mounted over a temporary directory, to fill up or make read-only.
 * The constructor first moves the process into a private mount namespace; if that or the mount
 * fails, it records the reason and leaves the object unavailable instead of throwing.
 */
#include "support/scratch_mount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Once per process: mounts made afterwards stay out of the machine's namespace and
// vanish with the process, even when a test dies before unmounting.
std::string enter_private_namespace() {
  // The static runs this once and keeps its outcome, so after a failure later calls return the
  // same text without trying again.
  static const std::string failure = []() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    // A new namespace can still share mount events with the old one; making the whole tree private
    // stops them from spreading.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("making / private: ") + std::strerror(errno);
    }
    return "";
  }();
  return failure;
}

}  // namespace

ScratchMount::ScratchMount(const std::string& options) {
  reason_ = enter_private_namespace();
  if (!reason_.empty()) return;
  if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
    reason_ = "mount -t tmpfs -o " + options + ": " + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

ScratchMount::~ScratchMount() {
  // Detaching works even while files are still open, and it happens before `dir_` is destroyed.
  if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

void ScratchMount::make_read_only() {
  if (::mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    throw std::runtime_error(std::string("remount read-only: ") + std::strerror(errno));
  }
}

void ScratchMount::fill() {
  const std::string filler = dir_ / "filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd == -1) throw std::runtime_error(std::string("open filler: ") + std::strerror(errno));
  const std::string block(4096, 'x');
  while (true) {
    const ssize_t wrote = ::write(fd, block.data(), block.size());
    // A short write is still progress; the loop goes on until a write is refused.
    if (wrote > 0) continue;
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (wrote < 0 && error == ENOSPC) return;
    throw std::runtime_error(std::string("filling: ") + std::strerror(error));
  }
}
